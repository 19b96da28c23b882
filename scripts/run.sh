#!/usr/bin/env bash
# Installs what is needed, builds the family in release mode and runs the example host.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEVO_BUILD_TESTS=OFF \
  -DNEVO_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$root/build-release" --target example_host
cd "$root/build-release" && ./examples/example_host "$@"
