#!/usr/bin/env bash
# Installs what the viewer needs, builds it in release mode and runs it on the given file
# (or on a generated sample). Without a display it draws a few frames under Xvfb, saves a screenshot in
# the repository's screenshots/ folder, from whatever folder it is started, and prints its path. With
# NEVO_VIEWER naming a viewer already built, that one runs (from its build folder, where its settings
# go) and nothing is installed or built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The viewer runs in the build folder: names of files, relative to the caller's folder, are made
# absolute, those after "--" (which may start with "-") as those before it. Links are left to the viewer.
arguments=()
options_ended=false
takes_name=false
takes_value=false
for argument in "$@"; do
  if [[ "$takes_value" == true ]]; then
    arguments+=("$argument")
    takes_value=false
  elif [[ -n "$argument" && ( "$takes_name" == true || "$options_ended" == true || "$argument" != -* ) ]]; then
    arguments+=("$(realpath -m -s -- "$argument")")
    takes_name=false
  else
    arguments+=("$argument")
    takes_name=false
    case "$argument" in
      --) options_ended=true ;;
      --frames) takes_value=true ;;
      --screenshot) takes_name=true ;;
    esac
  fi
done

if [[ -n "${NEVO_VIEWER:-}" ]]; then
  viewer="$(realpath -- "$NEVO_VIEWER")"
  cd "$(dirname "$viewer")/.."
else
  "$root/scripts/install-deps.sh" run
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEVO_BUILD_TESTS=OFF \
    -DNEVO_BUILD_BENCHMARKS=OFF > /dev/null
  cmake --build "$root/build-release" --target viewer
  cd "$root/build-release"
  viewer=./examples/viewer
fi
if [[ -z "${DISPLAY:-}" ]]; then
  mkdir -p "$root/screenshots"
  screenshot="$root/screenshots/viewer-$(date +%Y%m%d-%H%M%S).png"
  # The run's own options come first: the user's may change them, and after the user's "--" they would
  # be taken for file names. The screen holds a new window where it opens by default.
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$viewer" --frames 30 --screenshot "$screenshot" "${arguments[@]}"
else
  "$viewer" "${arguments[@]}"
fi
