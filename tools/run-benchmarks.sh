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

# Driving: the game's own measurement (--bench-frames) of a bot-driven run, on an installed jungle
# track and on the largest track of the pack. It needs a display: the one there is, else Xvfb, else
# SDL's offscreen driver.
exe="$build/app/skyramp/skyramp"
frames=${BENCH_FRAMES:-600}
drives=()
if [ -x "$exe" ]; then
  runner=()
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
    if command -v xvfb-run >/dev/null; then runner=(xvfb-run -a -s "-screen 0 1280x720x24")
    else export SDL_VIDEODRIVER=offscreen; fi
  fi
  # The pack's tracks are named by their absolute level (mode m owns 10·m … 10·m + 9).
  biggest=$(find -H "$build/content-pack" -maxdepth 1 -name '[0-9]*.json' -printf '%s %f\n' 2>/dev/null | sort -n | tail -1 | awk '{print $2}')
  biggest=${biggest%.json}
  drives=("jungle-20 2 20")
  [ -n "$biggest" ] && drives+=("pack-$biggest $((biggest / 10)) $biggest")
  # Each drive twice, in the full look and in the old flat style, one after the other, so that a
  # regression of the look shows as a ratio whatever else the machine is doing.
  for d in "${drives[@]}"; do
    read -r name mode level <<<"$d"
    for style in full flat; do
      echo "=== drive $name (mode $mode, level $level, $frames frames, $style style)"
      if ! MESA_GLES_VERSION_OVERRIDE=3.0 SDL_AUDIODRIVER=dummy "${runner[@]}" "$exe" --bench-frames "$frames" \
           --set debug.mode="$mode" --set debug.level="$level" --set render.style="$style" \
           2>"$out/drive-$name-$style.log" | tee "$out/drive-$name-$style.txt"; then
        echo "driving benchmark $name ($style) failed (see $out/drive-$name-$style.log)" >&2
        status=1
      fi
    done
  done
else
  echo "no game executable at $exe: the driving benchmarks are left out" >&2
  status=1
fi

echo
echo "Summary (time per iteration, CPU time, iterations, then counters such as p50/p99)"
for f in "$out"/*.txt; do
  [ -f "$f" ] || continue
  # The driving runs' files hold no BM_ lines; grep finding none is not a failure.
  { grep -E '^BM_' "$f" || true; } | awk '{ name = $1; $1 = ""; printf "%-48s %s\n", substr(name, 1, 48), $0 }'
done
# Memory of a whole run: the headless game's peak resident size (VmHWM, read from /proc after its last
# answer, before it quits) over the direct way in to jungle 20, the level introduction skipped and the
# bot driving for 20 s.
headless_peak=""
if [ -x "$exe" ]; then
  hdir=$(mktemp -d)
  echo '{"cmd":"setpref","key":"Mode2CutScene","int":1}' | "$exe" --headless --data-dir "$hdir" --automation - >/dev/null 2>&1 || true
  script='{"cmd":"tap","binding":"MainScript.StartGameNow"}
{"cmd":"wait","seconds":5.1}
{"cmd":"tap","binding":"MainScript.skipBtnFun"}
{"cmd":"wait","seconds":9.2}
{"cmd":"bot","on":true}
{"cmd":"wait","seconds":20}'
  echo "=== headless run (jungle 20, 20 s of the bot): peak memory"
  coproc RUN { exec "$exe" --headless --data-dir "$hdir" --set debug.mode=2 --set debug.level=20 --automation - 2>"$out/headless-run.log"; }
  pid=$RUN_PID
  printf '%s\n' "$script" >&"${RUN[1]}"
  # The answers come one a line; the peak is read after the last one and before the quit.
  for _ in 1 2 3 4 5 6; do read -r _ <&"${RUN[0]}" || break; done
  headless_peak=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || true)
  echo '{"cmd":"quit"}' >&"${RUN[1]}"
  wait "$pid" || true
  rm -rf "$hdir"
  echo "headless-run peakRssMB=${headless_peak:-?}" | tee "$out/headless-run.txt"
  [ -n "$headless_peak" ] || status=1
fi

# The memory target of the window game in gameplay (a phone's budget); over it reads OVER.
target_mb=${MEMORY_TARGET_MB:-120}
over() { awk -v v="$1" -v t="$target_mb" 'BEGIN { if (v + 0 > t + 0) print "OVER the " t " MB target"; }'; }

if [ ${#drives[@]} -gt 0 ]; then
  echo
  echo "Driving (bot at the wheel, $frames frames after 60 of warm-up; full look, then the flat style)"
  for d in "${drives[@]}"; do
    read -r name _ <<<"$d"
    declare -A fps=()
    for style in full flat; do
      line=$(grep -h '^window-bench' "$out/drive-$name-$style.txt" 2>/dev/null || true)
      if [ -z "$line" ]; then printf "%-16s %-5s no figures\n" "$name" "$style"; status=1; continue; fi
      fig() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
      fps[$style]=$(fig fps)
      # At the end of the run: the process's own memory against the (shared) libraries', and Pss.
      printf "%-16s %-5s fps %-7s p50 %-7s ms  p99 %-7s ms  draw calls %-5s triangles %-9s peak %s MB %s (end: own %s, files %s, pss %s MB)\n" \
        "$name" "$style" "$(fig fps)" "$(fig p50ms)" "$(fig p99ms)" "$(fig drawcalls)" "$(fig triangles)" "$(fig peakRssMB)" \
        "$(over "$(fig peakRssMB)")" "$(fig ownMB)" "$(fig filesMB)" "$(fig pssMB)"
    done
    if [ -n "${fps[full]:-}" ] && [ -n "${fps[flat]:-}" ]; then
      awk -v a="${fps[full]}" -v b="${fps[flat]}" -v n="$name" \
        'BEGIN { if (b > 0) printf "%-16s full / flat fps ratio %.2f\n", n, a / b }'
    fi
    unset fps
  done
fi
# Start-up: fork of the game to its first frame shown (median of the runs), against the target; the
# game's own marks (ms after main()) say where the time went.
target_ff=${FIRST_FRAME_TARGET_MS:-150}
ff_lines=$({ grep -hE '^BM_FirstFrame' "$out/bench_render.txt" 2>/dev/null || true; })
if [ -n "$ff_lines" ]; then
  echo
  echo "Start-up (process start to the first frame shown; target $target_ff ms)"
  while read -r line; do
    ms=$(sed -n 's/.*first-frame-median-ms=\([0-9.]*\).*/\1/p' <<<"$line")
    [ -n "$ms" ] || continue
    where=$(awk '{ for (i = 1; i <= NF; ++i) if ($i == "xvfb" || $i == "offscreen") { print $i; exit } }' <<<"$line")
    runs=$(sed -n 's/.* runs=\([0-9]*\).*/\1/p' <<<"$line")
    verdict=$(awk -v v="$ms" -v t="$target_ff" 'BEGIN { print (v + 0 <= t + 0) ? "within the target" : "OVER the target" }')
    printf "%-10s first frame %7s ms (median of %s runs), %s\n" "$where" "$ms" "$runs" "$verdict"
    timeline=$(sed -n 's/.* runs=[0-9]* \(.*\)$/\1/p' <<<"$line")
    [ -n "$timeline" ] && printf "%-10s timeline (ms after main): %s\n" "" "$timeline"
  done <<<"$ff_lines"
fi
if [ -n "$headless_peak" ]; then
  echo
  echo "Memory of a whole headless run (jungle 20, bot 20 s): peak $headless_peak MB"
fi
exit $status
