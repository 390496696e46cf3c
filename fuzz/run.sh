#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR SECONDS [TARGET...]: runs each fuzz target of BUILD_DIR (all of them by default)
# for SECONDS, on its corpus (BUILD_DIR/fuzz/corpus/<name>, grown by the run) and its seeds, and prints
# per target the executions run and whether it found something. Findings are written to
# BUILD_DIR/fuzz/artifacts/<name>/; the exit status is 1 when any target found one.
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
dir=$build/fuzz
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < "$dir/targets.txt"; fi

declare -a summary
failed=0
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  mkdir -p "$dir/corpus/$name" "$dir/artifacts/$name" "$dir/logs"
  log=$dir/logs/$t.log
  extra=()
  # Most scene seeds are large generated levels and the generated pack is 800 KB: mutations of the
  # small seeds find more per second (a longer seed is cut, which only the syntax checks see).
  case $name in
    scene) extra+=(-max_len=16384) ;;
    pack) extra+=(-max_len=65536) ;;
  esac
  echo "== $t: $seconds s (log: $log)"
  rc=0
  "$dir/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=3072 \
    -artifact_prefix="$dir/artifacts/$name/" "${extra[@]}" "$dir/corpus/$name" "$dir/corpus/seeds-$name" \
    >"$log" 2>&1 || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$rc" -ne 0 ]; then
    failed=1
    found=$(grep -m1 -E '^(==[0-9]+== ?ERROR|SUMMARY)' "$log" || echo "exit status $rc")
    summary+=("$t: ${execs:-?} executions; FOUND: $found (see $dir/artifacts/$name/)")
  else
    summary+=("$t: ${execs:-?} executions; nothing found")
  fi
done
echo
echo "Fuzzing summary ($seconds s per target):"
printf '  %s\n' "${summary[@]}"
exit $failed
