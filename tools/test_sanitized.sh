#!/usr/bin/env bash
# The test suite under the sanitizers, each build in a folder of its own:
#   address  build-asan/: AddressSanitizer (LeakSanitizer on) and
#            UndefinedBehaviorSanitizer, the whole ctest suite
#   thread   build-tsan/: ThreadSanitizer, the fetch, search, catalogue open
#            and file job tests
# Without an argument both run, address first. Any report fails the test
# that caused it. The install and package tests are left out: they check the
# files of an install, which the normal run checks the same.
#
# Built with -O1 and line tables only (-g1): the reports keep their file and
# line, and with UBSan a file compiles several times faster than at -O2 -g.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
modes=("$@")
if [ ${#modes[@]} -eq 0 ]; then modes=(address thread); fi
jobs=$(nproc)

configure() {  # folder sanitizers
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DALBUMHOUND_SANITIZE="$2" -DALBUMHOUND_BUILD_BENCH=OFF >/dev/null
}

for mode in "${modes[@]}"; do
  case "$mode" in
    address)
      configure build-asan address,undefined
      cmake --build build-asan --parallel "$jobs"
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
      LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-asan --output-on-failure --parallel "$jobs" \
          --timeout 600 \
          --label-exclude install
      ;;
    thread)
      tests=(curl_page_fetcher_test search_driver_test search_stress_test
        catalogue_open_test window_file_job_test)
      configure build-tsan thread
      cmake --build build-tsan --parallel "$jobs" --target "${tests[@]}"
      for t in "${tests[@]}"; do
        echo "== $t"
        # Window tests live in tests/app and need no display.
        bin=build-tsan/tests/$t
        [ -x "$bin" ] || bin=build-tsan/tests/app/$t
        QT_QPA_PLATFORM=offscreen \
        TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp \
          "$bin" --gtest_brief=1
      done
      ;;
    *)
      echo "unknown mode: $mode (address or thread)" >&2
      exit 2
      ;;
  esac
done
