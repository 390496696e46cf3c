#!/usr/bin/env bash
# Starts the game from a Release build.
set -euo pipefail
build=${1:-build/release}
exe="$build/app/skyramp/skyramp"
if [ ! -x "$exe" ]; then
  echo "skyramp was not built ($exe missing)" >&2
  exit 1
fi
echo "The game window is not part of this build yet: running the headless runner on the demo scene."
exec "$exe" --headless --scene Demo --automation content/scenes/demo-play.jsonl
