#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test through CTest (the fuzz target over its saved corpus included).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
BUILD=${ZATRAX_TEST_BUILD:-build-test}
FUZZ_BUILD=${ZATRAX_FUZZ_BUILD:-build-fuzz}
JOBS=$(nproc)
# Compiler cache hits across clones in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=true

# The libFuzzer target needs clang and a configure of its own.
cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZATRAX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$FUZZ_BUILD" --target dbf_fuzz -j"$JOBS"
FUZZ_BINARY="$(cd "$FUZZ_BUILD" && pwd)/fuzz/dbf_fuzz"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZATRAX_SANITIZE=ON \
  -DZATRAX_WITH_BENCH=ON -DZATRAX_FUZZ_BINARY="$FUZZ_BINARY" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j"$JOBS" --timeout 900
