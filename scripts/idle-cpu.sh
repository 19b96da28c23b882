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
  # Only the viewer this script started is ended, by its own process id; xvfb-run then ends its server.
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  [[ -n "$runner" ]] && wait "$runner" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
# The viewer keeps its settings below its working directory: a scratch one keeps runs apart.
cd "$work"
# The viewer runs as a child of xvfb-run, which picks a free display. A shell in between writes its own
# process id and then becomes the viewer (exec keeps the id), so the script knows exactly which process
# it started, whatever other viewers run beside it.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  sh -c 'echo $$ > "$0.tmp" && mv "$0.tmp" "$0" && exec "$@"' "$work/viewer.pid" "$viewer" ${file:+"$file"} \
  > "$work/viewer.log" 2>&1 &
runner=$!

for _ in $(seq 1 100); do
  [[ -s "$work/viewer.pid" ]] && { pid="$(cat "$work/viewer.pid")"; break; }
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$pid" ]] || { echo "the viewer did not start" >&2; cat "$work/viewer.log" >&2; exit 1; }

ticks() {
  [[ -r "/proc/$pid/stat" ]] || { echo "the viewer ended early" >&2; cat "$work/viewer.log" >&2; exit 1; }
  # The command name (field 2) may hold spaces: count the fields after its closing parenthesis.
  sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'
}
sleep "$settle"
start="$(ticks)"
sleep "$seconds"
end="$(ticks)"
hz="$(getconf CLK_TCK)"
awk -v used="$((end - start))" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle viewer: %.2f%% of one core over %d s (%.2f s of CPU time)\n", 100 * used / hz / s, s, used / hz }'
