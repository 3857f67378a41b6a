#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each over its corpus.
#   scripts/fuzz.sh                  each target for 60 seconds
#   scripts/fuzz.sh 600              each target for 600 seconds
#   scripts/fuzz.sh --smoke          each target for a short fixed run (what the test command does)
#   scripts/fuzz.sh --smoke DIR      the same with the targets of a build already configured with
#                                    CALV_FUZZ=ON (the test command's sanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${2:-}
runs=""
if [ "$seconds" = "--smoke" ]; then
  seconds=4
  runs="-runs=30000"
fi
if [ -z "$build" ]; then
  scripts/setup.sh
  build=build-fuzz
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCALV_FUZZ=ON -DCALV_TESTS=OFF -DCALV_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target fuzz_targets
# Inputs that crash, hang or leak are kept here, under the build tree.
artifacts=$build/artifacts
mkdir -p "$artifacts"

for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  target="$build/${name}_fuzz"
  [ -x "$target" ] || continue
  # New inputs go to a scratch folder: the committed corpus stays as it is. The Lua filter
  # target also starts from the sample filters.
  scratch=$(mktemp -d)
  seeds=()
  [ "$name" = lua_filter ] && seeds=(data/lua)
  echo "== $name: ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "$target" -seed=1 -artifact_prefix="$artifacts/" -max_total_time="$seconds" $runs -print_final_stats=1 \
    "$scratch" "$corpus" "${seeds[@]}" 2>&1 | grep -E "stat::number_of_executed_units|Done|ERROR|SUMMARY" || true
  status=${PIPESTATUS[0]}
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $name failed" >&2
    exit 1
  fi
done
