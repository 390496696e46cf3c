#!/usr/bin/env bash
# Runs every benchmark executable of a Release build, then prints one summary table.
set -euo pipefail
build=${1:-build/release}
list="$build/benchmarks.txt"
[ -f "$list" ] || { echo "no benchmark list in $build" >&2; exit 1; }
out="$build/bench-results"
mkdir -p "$out"
status=0
while read -r exe; do
  [ -n "$exe" ] || continue
  name=$(basename "$exe")
  echo "=== $name"
  # Console output keeps counters as name=value after the timings; the summary reads it back.
  if ! "$exe" --benchmark_color=false 2>&1 | tee "$out/$name.txt"; then
    echo "benchmark $name failed" >&2
    status=1
  fi
done < "$list"

echo
echo "Summary (time per iteration, CPU time, iterations, then counters such as p50/p99)"
for f in "$out"/*.txt; do
  [ -f "$f" ] || continue
  grep -E '^BM_' "$f" | awk '{ name = $1; $1 = ""; printf "%-48s %s\n", substr(name, 1, 48), $0 }'
done
exit $status
