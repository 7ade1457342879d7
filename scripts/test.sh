#!/bin/sh
# Builds everything twice and runs every test in both builds; any failure or
# sanitizer report fails the run:
#   build/test  Debug -O1 with AddressSanitizer and UndefinedBehaviorSanitizer;
#   build/rel   Release (optimised), so that a test which holds only at one
#               optimisation level is caught. Benchmarks are built (not run)
#               in the first build only.
set -eu
cd "$(dirname "$0")/.."
sh scripts/packages.sh
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export KEL_MESSAGE_BOXES=stderr

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DKEL_SANITIZE=ON -DKEL_WERROR=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"

cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEL_WERROR=ON -DKEL_BENCH=OFF
cmake --build build/rel
ctest --test-dir build/rel --output-on-failure -j "$(nproc)"
