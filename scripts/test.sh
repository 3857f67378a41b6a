#!/usr/bin/env bash
# Builds calvcore in two configurations and runs every test in each:
#   build/       plain (gcc, optimised): every suite, then every suite again with the reference
#                kernels forced (CALV_KERNELS=generic); the Lua tests also run on the reference
#                Lua 5.1 interpreter (calvcore_lua51_tests, the same objects but script/); every
#                header compiled alone in its folder's include tree by clang-tidy, which checks
#                its names in the same pass (the header_check target's units and commands)
#   build-asan/  clang with AddressSanitizer + UndefinedBehaviorSanitizer: every suite, then
#                each libFuzzer target of the same objects for a short run (scripts/fuzz.sh)
# Each configuration is built once; its test binaries and fuzz targets share its objects. Each
# stage prints its time, and all of them are listed again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
stages=()
started=$SECONDS
report() {
  local status=$?
  echo "== stage times"
  for s in "${stages[@]}"; do echo "   $s"; done
  echo "   total: $((SECONDS - started)) s"
  return $status
}
trap report EXIT
stage() {  # name, command...
  local name=$1 t0=$SECONDS
  shift
  echo "== $name"
  "$@"
  stages+=("$(printf '%5d s  %s' $((SECONDS - t0)) "$name")")
}

stage "set-up (packages, sample pictures)" scripts/setup.sh

plain() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$jobs"
}
stage "plain build" plain
# Each header alone, from the header_check units' compile commands: a header that does not
# compile alone in its folder's include tree (a forbidden include is not found there) is a
# compile error, and the names it declares are checked (.clang-tidy).
stage "every header alone, and its names (clang-tidy)" run-clang-tidy -p build -j "$jobs" -quiet 'build/header_check/.*'
stage "plain tests" bash -c 'cd build && ctest --output-on-failure -j "$1"' _ "$jobs"
stage "plain tests, reference kernels only (CALV_KERNELS=generic)" \
  bash -c 'cd build && CALV_KERNELS=generic ctest --output-on-failure -j "$1"' _ "$jobs"

# One clang build serves the sanitizer suite and the fuzz targets (clang's UBSan also checks
# float-to-integer conversions, which gcc's leaves out).
sanitizer() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug -DCALV_SANITIZE=ON -DCALV_FUZZ=ON -DCALV_BENCH=OFF >/dev/null
  cmake --build build-asan -j "$jobs"
}
stage "sanitizer build (clang, ASan + UBSan, tests and fuzz targets)" sanitizer
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "sanitizer tests" bash -c 'cd build-asan && ctest --output-on-failure -j "$1"' _ "$jobs"
unset ASAN_OPTIONS UBSAN_OPTIONS
stage "fuzz targets, a short run each" scripts/fuzz.sh --smoke build-asan
