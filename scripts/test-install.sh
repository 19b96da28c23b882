#!/usr/bin/env bash
# Checks that hosts outside the tree can use the family: installs a built tree into a folder below it,
# then builds and runs a small host against the installed copy through find_package(nevo) and through
# pkg-config, and one that adds the source tree with add_subdirectory; each host also imports a model file
# through the model reader worker the library finds beside itself. Last, a copy of the tree placed in
# a folder named "tests" builds and installs its first library, as the build leaves out the tests/ folders
# of the libraries only.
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
# The hosts below import a model file, which the library's model reader worker reads.
[ -n "$(find "$prefix" -path '*/libexec/nevo/zolt_import_worker' -type f -perm -u+x)" ] ||
  fail "the model reader worker is not installed"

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

# The files git knows (tracked or new, not ignored), or the tree without its build folders.
copy="$work/tests/nevo"
mkdir -p "$copy"
if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && while IFS= read -r -d '' file; do [ ! -f "$file" ] || printf '%s\0' "$file"; done) |
    tar -C "$root" --null -T - -cf - | tar -C "$copy" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
fi
cmake -S "$copy" -B "$work/tests/build" -G Ninja -DNEVO_BUILD_TESTS=OFF -DNEVO_BUILD_BENCHMARKS=OFF \
  -DNEVO_BUILD_EXAMPLES=OFF > "$work/tests/configure.log" 2>&1 ||
  fail "a tree in a folder named tests does not configure (see $work/tests/configure.log)"
cmake --build "$work/tests/build" -j "$jobs" --target utils > /dev/null ||
  fail "a tree in a folder named tests does not build utils"
cmake -DCMAKE_INSTALL_PREFIX="$work/tests/install" -P "$work/tests/build/libs/Utils/cmake_install.cmake" > /dev/null
[ -f "$work/tests/install/include/nevo/Utils/Log.h" ] || fail "a tree in a folder named tests installs no headers"
[ -z "$(cd "$work/tests/install/include" && find . -path '*/tests/*')" ] || fail "test headers were installed"
echo "Installed and embedded hosts built and ran; a tree in a folder named tests builds."
