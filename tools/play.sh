#!/usr/bin/env bash
# Starts the game from a Release build, in a window.
set -euo pipefail
build=${1:-build/release}
exe="$build/app/skyramp/skyramp"
if [ ! -x "$exe" ]; then
  echo "skyramp was not built ($exe missing)" >&2
  exit 1
fi
# Without MODE, LEVEL or VEHICLE the game starts as a player's does: splash, consent, main menu. Any
# of them goes straight into a run (make play MODE=0 LEVEL=3): the mode defaults to jungle (2), the
# level to the mode's first, the vehicle to the first. Without a display the game says so and names
# --headless and xvfb-run.
if [ -z "${MODE:-}${LEVEL:-}${VEHICLE:-}" ]; then
  exec "$exe"
fi
exec "$exe" --set debug.mode="${MODE:-2}" --set debug.level="${LEVEL:--1}" --set debug.vehicle="${VEHICLE:--1}"
