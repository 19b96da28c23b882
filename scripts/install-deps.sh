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
# OpenGL drivers (the software renderer where there is no GPU), and Xvfb with xauth for the viewer's
# screenshot without a display. GLFW's native-window header needs X11's and XRandR's; Boost's headers
# serve the point-cloud library's headers.
run_packages=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libglm-dev libeigen3-dev libboost-dev libcereal-dev libstb-dev libjansson-dev
  libassimp-dev libpugixml-dev libseccomp-dev libfreetype-dev
  libglfw3-dev libx11-dev libxrandr-dev libglbinding-dev libcegui-mk2-dev libglew-dev libgl1-mesa-dri xvfb xauth
)
# The tests and benchmarks (GoogleTest, Google Benchmark, Assimp's model files, the point-cloud library
# and Open3D as peers to compare with, nanoflann, locales for the number formats), the fuzzing (clang
# with its runtime libraries), ccache and git for repeated builds.
test_packages=(
  ccache git googletest libgtest-dev libgmock-dev libbenchmark-dev assimp-testmodels
  libpcl-dev libopen3d-dev libnanoflann-dev locales clang libclang-rt-14-dev
)

case "$purpose" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
# npm fetches the skin's font; a Node.js installation may bring its own npm instead of Debian's.
command -v npm > /dev/null 2>&1 || packages+=(npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
updated=false
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  updated=true
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# zolt's conversions to the point-cloud library's clouds use its cloud and point types, from its headers
# only. Its development package depends on all of the library and its viewers (VTK, Qt, OpenNI, all of
# Boost); the viewer's build takes the headers out of that package instead, into build-release/ (which
# run.sh passes to CMake), unless the package is installed.
if [ "$purpose" = run ] && ! installed libpcl-dev; then
  headers="$root/build-release/pcl-headers"
  if [ ! -d "$headers/usr/include" ]; then
    [ "$updated" = true ] || "${sudo_cmd[@]}" apt-get update -qq
    work="$(mktemp -d)"
    # As root, apt fetches as its own user, which must be able to write there.
    if [ "$(id -u)" -eq 0 ] && id _apt > /dev/null 2>&1; then chown _apt "$work"; fi
    (cd "$work" && apt-get download -qq libpcl-dev)
    mkdir -p "$headers"
    dpkg-deb --fsys-tarfile "$work"/libpcl-dev_*.deb | tar -x -C "$headers" ./usr/include
    rm -rf "$work"
  fi
fi

# The GUI skin's fonts, Inria Sans Regular and Bold, come from their npm package into the asset directory.
font="$root/assets/resources/InriaSans-Regular.ttf"
bold_font="$root/assets/resources/InriaSans-Bold.ttf"
if [ ! -f "$font" ] || [ ! -f "$bold_font" ]; then
  work="$(mktemp -d)"
  (cd "$work" && npm pack --silent @expo-google-fonts/inria-sans > /dev/null &&
    tar xzf ./*.tgz package/400Regular/InriaSans_400Regular.ttf package/700Bold/InriaSans_700Bold.ttf)
  mkdir -p "$(dirname "$font")"
  cp "$work/package/400Regular/InriaSans_400Regular.ttf" "$font"
  cp "$work/package/700Bold/InriaSans_700Bold.ttf" "$bold_font"
  rm -rf "$work"
fi
