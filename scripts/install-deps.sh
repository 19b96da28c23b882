#!/usr/bin/env bash
# Installs the Debian 12 packages one of the two commands needs, and fetches the skin's fonts.
# Usage: scripts/install-deps.sh [run|test]
#   run   what building and running the viewer needs (scripts/run.sh)
#   test  that, and what the tests, the benchmarks, the sanitizer build and the fuzzing need
#         (scripts/test.sh; also without an argument)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
purpose="${1:-test}"

# The libraries and the viewer: compilers and build tools, the libraries they link or include, Mesa's
# OpenGL drivers (the software renderer where there is no GPU), Xvfb with xauth for the viewer's
# screenshot without a display, and the system's certificates for fetching the fonts over HTTPS.
# GLFW's native-window header needs X11's and XRandR's.
run_packages=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libglm-dev libeigen3-dev libcereal-dev libstb-dev libjansson-dev
  libassimp-dev libpugixml-dev libseccomp-dev libfreetype-dev
  libglfw3-dev libx11-dev libxrandr-dev libglbinding-dev libcegui-mk2-dev libglew-dev libgl1-mesa-dri xvfb xauth
  ca-certificates
)
# The tests and benchmarks (GoogleTest, Google Benchmark, Assimp's model files, the point-cloud library
# (with it zolt builds its conversions to its clouds) and Open3D as peers to compare with, nanoflann,
# locales for the number formats), the fuzzing (clang with its runtime libraries), ccache and git for
# repeated builds.
test_packages=(
  ccache git googletest libgtest-dev libgmock-dev libbenchmark-dev assimp-testmodels
  libpcl-dev libopen3d-dev libnanoflann-dev locales clang libclang-rt-14-dev
)

case "$purpose" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]} and what they depend on (apt-get)"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The GUI skin's fonts, Inria Sans Regular and Bold, from a pinned release of their npm package, each
# checked against its pinned SHA-256.
cmake -P "$root/scripts/fetch-fonts.cmake"
