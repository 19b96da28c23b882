#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libglm-dev libeigen3-dev libcereal-dev libstb-dev libjansson-dev
  libassimp-dev assimp-testmodels libpugixml-dev libnanoflann-dev libpcl-dev libfreetype-dev
  libglfw3-dev libxrandr-dev libglbinding-dev libgl1-mesa-dri xvfb xauth locales clang libclang-rt-14-dev
  libcegui-mk2-dev libglew-dev libopen3d-dev libseccomp-dev
)
# npm fetches the skin's font; a Node.js installation may bring its own npm instead of Debian's.
command -v npm > /dev/null 2>&1 || packages+=(npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The GUI skin's fonts, Inria Sans Regular and Bold, come from their npm package into the asset directory.
root="$(cd "$(dirname "$0")/.." && pwd)"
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
