#!/usr/bin/env bash
# A long session of the real window under ASan and UBSan: builds
# tests/soak/window_soak into build-asan/ (the folder of
# tools/test_sanitized.sh address) and runs it offscreen against the test
# servers it starts.
#
#   tools/soak.sh [--minutes N] [--seed S] [--steps N] [--window W] [--verbose]
#
# Without --steps or --minutes it runs 3000 steps; with both, whichever ends
# first. The seed defaults to the time; a failing run prints its seed and
# step, and `--seed S --steps N` replays its actions. Memory is compared
# after the first and after the last W steps (default 1000, or a third of
# --steps when that is fewer).
set -euo pipefail
cd "$(dirname "$0")/.."
args=("$@")
seed=""
steps=""
minutes=""
window=""
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --seed) seed=${args[i + 1]:-} ;;
    --steps) steps=${args[i + 1]:-} ;;
    --minutes) minutes=${args[i + 1]:-} ;;
    --window) window=${args[i + 1]:-} ;;
  esac
done
if [ -z "$seed" ]; then args+=(--seed "$(date +%s)"); fi
if [ -z "$steps" ] && [ -z "$minutes" ]; then
  steps=3000
  args+=(--steps "$steps")
fi
if [ -z "$window" ] && [ -n "$steps" ] && [ "$((steps / 3))" -lt 1000 ]; then
  args+=(--window "$((steps / 3 > 0 ? steps / 3 : 1))")
fi

bash tools/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DALBUMHOUND_SANITIZE=address,undefined -DALBUMHOUND_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan --parallel "$(nproc)" --target window_soak

# A small quarantine lets the resident size level off within the first
# window of steps, as the program's own use of memory does.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:quarantine_size_mb=16}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
exec build-asan/tests/soak/window_soak "${args[@]}"
