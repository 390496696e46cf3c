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
  if ! "$exe" --benchmark_out="$out/$name.csv" --benchmark_out_format=csv --benchmark_counters_tabular=true; then
    echo "benchmark $name failed" >&2
    status=1
  fi
done < "$list"

echo
echo "Summary (real time per iteration; counters such as p50/p99 where a benchmark reports them)"
printf '%-58s %14s %s\n' "benchmark" "time" "counters"
for f in "$out"/*.csv; do
  [ -f "$f" ] || continue
  awk -F',' '
    /^name,/ { for (i = 1; i <= NF; i++) col[$i] = i; ncol = NF; header = 1; next }
    header && NF >= 5 {
      name = $1; gsub(/"/, "", name)
      t = sprintf("%.3g %s", $col["real_time"], $col["time_unit"])
      extra = ""
      for (k in col) if (col[k] > col["error_message"] && col[k] <= NF && $col[k] != "")
        extra = extra sprintf(" %s=%.3g", k, $col[k])
      printf "%-58s %14s%s\n", substr(name, 1, 58), t, extra
    }' "$f"
done
exit $status
