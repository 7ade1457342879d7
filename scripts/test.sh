#!/bin/sh
# Builds everything twice and runs every test in both builds; any failure or
# sanitizer report fails the run:
#   build/test  Debug with AddressSanitizer and UndefinedBehaviorSanitizer,
#               the libraries at -O1 (the test programs unoptimised and
#               with the address checks only), with line tables only (-g1:
#               enough for the sanitizers' traces);
#   build/rel   Release (optimised), so that a test which holds only at one
#               optimisation level is caught. Benchmarks are built (not run)
#               in this build only.
# KEL_BUILD_ROOT puts the two build folders elsewhere than build/
# (scripts/measure-tests.sh uses fresh ones). Each step prints its time.
set -eu
cd "$(dirname "$0")/.."
sh scripts/packages.sh
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export KEL_MESSAGE_BOXES=stderr
root=${KEL_BUILD_ROOT:-build}

# Runs a command and prints "time: <what> <seconds> s, cpu <seconds> s" after
# it; cpu is the processor time of all its processes (user and system), which
# a busy machine does not stretch as it does the wall time.
stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT
# The children's user and system time so far (the second line of `times`),
# taken in this shell: a command substitution would be a process of its own.
cpu_stamp() {
  times >"$stamp"
}
cpu_read() {
  awk 'NR == 2 { for (i = 1; i <= NF; ++i) { split($i, t, "m"); s += t[1] * 60 + t[2] } printf "%d", s }' "$stamp"
}
timed() {
  what=$1
  shift
  begin=$(date +%s)
  cpu_stamp
  cpu0=$(cpu_read)
  "$@"
  cpu_stamp
  echo "time: $what $(($(date +%s) - begin)) s, cpu $(($(cpu_read) - cpu0)) s"
}

cmake -S . -B "$root/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DKEL_SANITIZE=ON -DKEL_WERROR=ON -DKEL_BENCH=OFF
timed "test build" cmake --build "$root/test"
timed "test tests" ctest --test-dir "$root/test" --output-on-failure -j "$(nproc)"

cmake -S . -B "$root/rel" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEL_WERROR=ON -DKEL_BENCH=ON
timed "rel build" cmake --build "$root/rel"
timed "rel tests" ctest --test-dir "$root/rel" --output-on-failure -j "$(nproc)"
