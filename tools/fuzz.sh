#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan into build-fuzz/ and runs
# each for SECONDS (default 20) on its committed corpus.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]
#
# FUZZ_JOBS=N runs each target in N processes (libFuzzer's -fork). New inputs
# go to build-fuzz/corpus/<target>/ (the committed seeds stay as they are);
# a crash is saved as build-fuzz/findings/<target>/crash-* and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(catalogue_fuzz settings_fuzz request_fuzz result_page_fuzz
    hand_over_fuzz gnudb_fuzz musicbrainz_fuzz)
fi
jobs=${FUZZ_JOBS:-1}

# Only this script needs clang and its runtime.
bash tools/setup.sh clang libclang-rt-14-dev
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DALBUMHOUND_FUZZ=ON -DALBUMHOUND_SANITIZE=address,undefined \
  -DBUILD_TESTING=OFF -DALBUMHOUND_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"

# The settings target saves files with fsync: a memory file system keeps it
# fast.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  fork=()
  if [ "$jobs" -gt 1 ]; then fork=(-fork="$jobs" -ignore_crashes=1); fi
  echo "== $target: ${seconds}s"
  if ! "build-fuzz/tests/fuzz/$target" "${fork[@]}" \
      -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$findings/" -print_final_stats=1 \
      "$corpus" "tests/fuzz/corpus/$target" 2>&1 | tail -n 20; then
    status=1
  fi
  if compgen -G "$findings/crash-*" >/dev/null ||
      compgen -G "$findings/timeout-*" >/dev/null ||
      compgen -G "$findings/leak-*" >/dev/null; then
    echo "== $target: findings in $findings"
    status=1
  fi
done
exit $status
