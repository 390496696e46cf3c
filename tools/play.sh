#!/usr/bin/env bash
# Starts the game from a Release build, in a window.
set -euo pipefail
build=${1:-build/release}
exe="$build/app/skyramp/skyramp"
if [ ! -x "$exe" ]; then
  echo "skyramp was not built ($exe missing)" >&2
  exit 1
fi
# Until the menus exist the game opens on the demo scene; `--scene GamePlay` shows the gameplay scene.
# Without a display the game says so and names --headless and xvfb-run.
exec "$exe" --scene Demo
