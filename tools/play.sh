#!/usr/bin/env bash
# Starts the game from a Release build, in a window.
set -euo pipefail
build=${1:-build/release}
exe="$build/app/skyramp/skyramp"
if [ ! -x "$exe" ]; then
  echo "skyramp was not built ($exe missing)" >&2
  exit 1
fi
# Until the menus exist the game starts straight in a run: a jungle level by default, or the mode,
# level and vehicle named by MODE, LEVEL and VEHICLE (make play MODE=0 LEVEL=3). Without a display the
# game says so and names --headless and xvfb-run.
exec "$exe" --set debug.mode="${MODE:-2}" --set debug.level="${LEVEL:-20}" --set debug.vehicle="${VEHICLE:-0}"
