#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test; any failure or sanitizer report fails the run.
set -eu
cd "$(dirname "$0")/.."
sh scripts/packages.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DKEL_SANITIZE=ON -DKEL_WERROR=ON
cmake --build build/test
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export KEL_MESSAGE_BOXES=stderr
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
