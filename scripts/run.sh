#!/usr/bin/env bash
# Installs what the viewer needs, builds it in release mode and runs it on the given file
# (or on a generated sample). Without a display it draws a few frames under Xvfb, saves a screenshot
# under ./screenshots/ and prints its path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The viewer runs in the build folder: files named relative to the caller's folder are made absolute.
arguments=()
for argument in "$@"; do
  if [[ "$argument" != -* && -e "$argument" ]]; then
    arguments+=("$(realpath "$argument")")
  else
    arguments+=("$argument")
  fi
done

"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEVO_BUILD_TESTS=OFF \
  -DNEVO_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$root/build-release" --target viewer
cd "$root/build-release"
if [[ -z "${DISPLAY:-}" ]]; then
  mkdir -p "$root/screenshots"
  screenshot="$root/screenshots/viewer-$(date +%Y%m%d-%H%M%S).png"
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ./examples/viewer "${arguments[@]}" --frames 30 --screenshot "$screenshot"
else
  ./examples/viewer "${arguments[@]}"
fi
