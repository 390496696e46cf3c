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
      printf "%-16s %-5s fps %-7s p50 %-7s ms  p99 %-7s ms  draw calls %-5s triangles %-9s peak %s MB\n" "$name" "$style" \
        "$(fig fps)" "$(fig p50ms)" "$(fig p99ms)" "$(fig drawcalls)" "$(fig triangles)" "$(fig peakRssMB)"
    done
    if [ -n "${fps[full]:-}" ] && [ -n "${fps[flat]:-}" ]; then
      awk -v a="${fps[full]}" -v b="${fps[flat]}" -v n="$name" \
        'BEGIN { if (b > 0) printf "%-16s full / flat fps ratio %.2f\n", n, a / b }'
    fi
    unset fps
  done
fi
exit $status
