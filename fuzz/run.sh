#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR SECONDS [TARGET...]: runs each fuzz target of BUILD_DIR (all of them by default)
# for SECONDS, on its corpus (BUILD_DIR/fuzz/corpus/<name>, grown by the run) and its seeds, and prints
# per target the executions run and whether it found something. Findings are written to
# BUILD_DIR/fuzz/artifacts/<name>/; the exit status is 1 when any target found one.
#
# fuzz/run.sh --runs N BUILD_DIR [TARGET...]: the check CI runs: N executions per target from the seeds
# alone, with a fixed random seed, so the same build always runs the same inputs; the kept corpus is
# neither read nor grown. A target that finds something is named with the report's first line, and
# its log's end is printed.
set -euo pipefail
usage="usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...] | fuzz/run.sh --runs N BUILD_DIR [TARGET...]"
runs=""
if [ "${1:-}" = "--runs" ]; then
  runs=${2:?$usage}
  build=${3:?$usage}
  shift 3
else
  build=${1:?$usage}
  seconds=${2:?$usage}
  shift 2
fi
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
    # The whole game lives across inputs, so memory kept from one input to the next is the game's
    # state, not a leak; and with tens of thousands of features an input, the entropic schedule's
    # bookkeeping took half the time.
    commands) extra+=(-detect_leaks=0 -entropic=0) ;;
  esac
  if [ -n "$runs" ]; then
    # What the run adds goes to a scratch folder, so every check starts from the seeds alone.
    scratch=$(mktemp -d)
    corpora=("$scratch" "$dir/corpus/seeds-$name")
    limit=(-runs="$runs" -seed=1)
    echo "== $t: $runs executions (log: $log)"
  else
    scratch=""
    corpora=("$dir/corpus/$name" "$dir/corpus/seeds-$name")
    limit=(-max_total_time="$seconds")
    echo "== $t: $seconds s (log: $log)"
  fi
  rc=0
  start=$SECONDS
  "$dir/$t" "${limit[@]}" -print_final_stats=1 -timeout=10 -rss_limit_mb=3072 \
    -artifact_prefix="$dir/artifacts/$name/" "${extra[@]}" "${corpora[@]}" >"$log" 2>&1 || rc=$?
  took=$((SECONDS - start))
  [ -n "$scratch" ] && rm -rf "$scratch"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$rc" -ne 0 ]; then
    failed=1
    found=$(grep -m1 -E '^(==[0-9]+== ?ERROR|SUMMARY|fuzz_[a-z_]+: )' "$log" || echo "exit status $rc")
    summary+=("$t: ${execs:-?} executions in $took s; FOUND: $found (see $dir/artifacts/$name/)")
    if [ -n "$runs" ]; then
      echo "---- $t found something; the end of $log:"
      tail -n 60 "$log"
      echo "---- end of $t's log"
    fi
  else
    summary+=("$t: ${execs:-?} executions in $took s; nothing found")
  fi
done
echo
if [ -n "$runs" ]; then echo "Fuzzing check ($runs executions per target, from the seeds):"
else echo "Fuzzing summary ($seconds s per target):"; fi
printf '  %s\n' "${summary[@]}"
if [ "$failed" -ne 0 ]; then
  echo "fuzz targets that found something: $(printf '%s\n' "${summary[@]}" | sed -n 's/: .*FOUND.*//p' | tr '\n' ' ')" >&2
fi
exit $failed
