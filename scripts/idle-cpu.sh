#!/usr/bin/env bash
# Measures the CPU time that the viewer uses while it sits idle (nothing moving, no input): starts it
# under Xvfb on the generated sample (or FILE), lets it settle, then reads the process's user and
# system time from /proc over the measuring period and prints it as a percentage of one core.
#   usage: scripts/idle-cpu.sh [VIEWER_BINARY] [FILE]   (SETTLE and SECONDS set the periods)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
viewer="$(realpath "${1:-$root/build/examples/viewer}")"
file="${2:-}"
settle="${SETTLE:-5}"
seconds="${SECONDS_MEASURED:-10}"
[[ -x "$viewer" ]] || { echo "no viewer binary at $viewer (build the target 'viewer')" >&2; exit 1; }

work="$(mktemp -d)"
pid=""
runner=""
stop() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  [[ -n "$runner" ]] && wait "$runner" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
# The viewer keeps its settings below its working directory: a scratch one keeps runs apart.
cd "$work"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$viewer" ${file:+"$file"} > "$work/viewer.log" 2>&1 &
runner=$!

# The viewer runs as a child of xvfb-run: find it by its command line.
for _ in $(seq 1 100); do
  pid="$(pgrep -n -f "^$viewer" || true)"
  [[ -n "$pid" ]] && break
  sleep 0.1
done
[[ -n "$pid" ]] || { echo "the viewer did not start" >&2; cat "$work/viewer.log" >&2; exit 1; }

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep "$settle"
start="$(ticks)"
sleep "$seconds"
end="$(ticks)"
hz="$(getconf CLK_TCK)"
awk -v used="$((end - start))" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle viewer: %.2f%% of one core over %d s (%.2f s of CPU time)\n", 100 * used / hz / s, s, used / hz }'
