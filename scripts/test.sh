#!/usr/bin/env bash
# Builds calvcore twice (plain, and under AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test suite in both builds, the plain one a second time with the reference
# kernels forced; runs the Lua tests once more on Lua 5.1 instead of LuaJIT; then gives
# every fuzz target a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== plain build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== plain build, reference kernels only (CALV_KERNELS=generic)"
(cd build && CALV_KERNELS=generic ctest --output-on-failure -j "$jobs")
echo "== the Lua host on the reference Lua 5.1 interpreter (plain C pixel functions)"
cmake -S . -B build-lua51 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALV_LUA=Lua51 -DCALV_BENCH=OFF >/dev/null
cmake --build build-lua51 -j "$jobs" --target calvcore_tests
build-lua51/calvcore_tests --gtest_filter='LuaFilter*:*LuaPixels*:PaintScript*:LuaPaint*' --gtest_brief=1
echo "== sanitizer build (ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DCALV_SANITIZE=ON -DCALV_BENCH=OFF
echo "== fuzz targets, a short run each"
scripts/fuzz.sh --smoke
