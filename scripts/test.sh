#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   bash scripts/test.sh              normal build in build/
#   bash scripts/test.sh --sanitize   AddressSanitizer + UBSan build in build-asan/
#   bash scripts/test.sh --fuzz-build the libFuzzer targets built with clang in build-fuzz/, not run
#                                     (scripts/fuzz.sh runs them)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=build
# Engine warnings are errors in the normal build. Not under the sanitizers: their instrumentation
# makes GCC see conversions the source does not have.
cmake_args=(-DFOLIVANE_WERROR=ON)
case "${1:-}" in
  --sanitize)
    build_dir=build-asan
    cmake_args=(-DFOLIVANE_WERROR=OFF -DFOLIVANE_SANITIZE=ON -DFOLIVANE_BUILD_BENCH=OFF)
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ;;
  --fuzz-build)
    # Only clang has libFuzzer; building with it also keeps the engine compiling with a second
    # compiler. The targets replay in every ordinary test run already.
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFOLIVANE_FUZZ=ON \
      -DFOLIVANE_BUILD_TESTS=OFF -DFOLIVANE_BUILD_BENCH=OFF
    cmake --build build-fuzz -j"$(nproc)"
    exit 0
    ;;
esac

cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}"
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 900
