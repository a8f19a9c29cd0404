#!/usr/bin/env bash
# Retakes docs/demo-window.png: starts kelvane-demo on a private Xvfb display and captures
# its window. Usage: docs/take-screenshot.sh [path to kelvane-demo] (default: build/...).
set -euo pipefail
cd "$(dirname "$0")/.."

demo=$(realpath "${1:-build/demo/kelvane-demo}")
scratch=$(mktemp -d)
trap 'kill "${demo_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT

exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -br &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"

(cd "$scratch" && exec "$demo") &
demo_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
sleep 0.5
import -window "$window" docs/demo-window.png
echo "Wrote docs/demo-window.png"
