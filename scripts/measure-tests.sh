#!/bin/sh
# Measures the README's test command (scripts/test.sh) as a two-core machine
# without a compiler cache runs it: pinned to two cores (taskset), ccache off,
# both builds in fresh folders under a temporary folder (never build/test or
# build/rel). Prints the build and test time of each build, the ten longest
# build steps of each, and the total; ends as the test command ended. The
# processor time (cpu, user and system) is printed beside each: a machine
# busy with other work stretches the wall times, not it.
#   KEL_MEASURE_CPUS  the cores to run on (default 0,1)
#   KEL_MEASURE_KEEP  1 keeps the build folders (default: only the logs)
set -eu
cd "$(dirname "$0")/.."
cpus=${KEL_MEASURE_CPUS:-0,1}
root=$(mktemp -d "${TMPDIR:-/tmp}/kel-measure.XXXXXX")
echo "measuring on cores $cpus in $root (log: $root/test.log)"

begin=$(date +%s)
status=0
taskset -c "$cpus" env CCACHE_DISABLE=1 KEL_BUILD_ROOT="$root" sh scripts/test.sh >"$root/test.log" 2>&1 ||
  status=$?
total=$(($(date +%s) - begin))
times >"$root/times" # the second line: user and system time of the run
cpu=$(awk 'NR == 2 { for (i = 1; i <= NF; ++i) { split($i, t, "m"); s += t[1] * 60 + t[2] } printf "%d", s }' "$root/times")

grep '^time: ' "$root/test.log" || true
for build in test rel; do
  log=$root/$build/.ninja_log
  [ -f "$log" ] || continue
  cp "$log" "$root/$build.ninja_log"
  echo "longest build steps of $build (seconds, output):"
  # .ninja_log: start and end in milliseconds, mtime, output, hash.
  awk -F '\t' '!/^#/ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' "$log" | sort -rn | head -10
done
[ "${KEL_MEASURE_KEEP:-0}" = 1 ] || rm -rf "$root/test" "$root/rel"
echo "total: $total s ($((total / 60)) min $((total % 60)) s), cpu $cpu s, on $(date -u +%Y-%m-%d)"
[ "$status" = 0 ] || echo "the test command failed ($status); see $root/test.log"
exit "$status"
