#!/usr/bin/env bash
# Checks that hosts outside the tree can use the family: installs a built tree into a folder below it,
# then builds and runs a small host against the installed copy through find_package(nevo) and through
# pkg-config, and one that adds the source tree with add_subdirectory.
# Usage: scripts/test-install.sh [build dir, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
jobs="${NEVO_JOBS:-$(nproc)}"
work="$build/host-check"
prefix="$work/install"
host="$root/tests/host"
fail() { echo "install check: $*" >&2; exit 1; }

rm -rf "$work"
cmake --install "$build" --prefix "$prefix" > /dev/null
package_dir="$(dirname "$(find "$prefix" -name nevoConfig.cmake)")"
pc_dir="$(dirname "$(find "$prefix" -name nevo-utils.pc)")"
lib_dir="$(dirname "$pc_dir")"

# Private dependencies stay private; internal headers stay home.
private='openmp|eigen|boost|pcl'
! grep -Eiq "$private" "$package_dir"/nevo*.cmake || fail "the CMake package passes on a private dependency"
[ -z "$(find "$prefix/include" -path '*/internal/*')" ] || fail "internal headers were installed"

cmake -S "$host" -B "$work/package" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > /dev/null
cmake --build "$work/package" -j "$jobs" > /dev/null
"$work/package/host" "$work/package/cloud.zolt"

export PKG_CONFIG_PATH="$pc_dir"
flags="$(pkg-config --cflags --libs nevo-zolt nevo-qor)"
! grep -Eiq "$private" <<<"$flags" || fail "pkg-config passes on a private dependency: $flags"
mkdir -p "$work/pkg-config"
# shellcheck disable=SC2086
c++ -std=c++17 "$host/host.cpp" -o "$work/pkg-config/host" $flags -Wl,-rpath,"$lib_dir"
"$work/pkg-config/host" "$work/pkg-config/cloud.zolt"
# shellcheck disable=SC2046
echo '#include "ZOLT/src/io/PclConversions.h"' |
  c++ -std=c++17 -fsyntax-only -x c++ - $(pkg-config --cflags nevo-zolt pcl_common)

cmake -S "$host" -B "$work/subdirectory" -G Ninja -DNEVO_HOST_SOURCE_DIR="$root" > /dev/null
cmake --build "$work/subdirectory" -j "$jobs" > /dev/null
"$work/subdirectory/host" "$work/subdirectory/cloud.zolt"
echo "Installed and embedded hosts built and ran."
