#!/usr/bin/env bash
# Installs what is needed, builds everything (tests and benchmarks) and runs every test, each in its own
# process and every test program but the framework's window tests once more as a whole (CTest's
# "<program>.whole" tests): the normal build under a virtual X display (GL tests render for real
# through Mesa), the hosts built against the installed and the embedded tree, then the sanitizer build
# (assertions on) of the libraries' tests, each program in a few processes that share its tests out
# ("<program>.shard<i>"), then short fuzzing sessions of the block file reader, of the model imports, of
# the import record reader and of the picture decoding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Each stage says when it starts, so that a run's log shows where its time went.
stage() { echo "test.sh: $* (${SECONDS} s in)"; }
stage "installing what the tests need"
"$root/scripts/install-deps.sh" test
jobs="$(nproc)"
# The trees built here serve the tests: line tables are all the debug information their stack traces
# need, at a fraction of the full information's compile time. The sanitizer tree builds at -O1, as the
# sanitizers advise; the fuzzing tree keeps -O2, as its sessions are bounded in time.
optimized_flags="-O2 -g1 -DNDEBUG"
sanitized_flags="-O1 -g1 -DNDEBUG"

stage "building the normal tree"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimized_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimized_flags" > /dev/null
cmake --build "$root/build" -j "$jobs"
# -noreset: an X server resets when its last client leaves, and a test connecting during the reset
# fails to open the display; with every test in its own process that happens now and then.
stage "running the normal tree's tests"
OMP_NUM_THREADS=4 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 600

# Hosts outside the tree: the installed copy through find_package and pkg-config, and add_subdirectory.
stage "building hosts against the installed and the embedded tree"
NEVO_JOBS="$jobs" "$root/scripts/test-install.sh" "$root/build"

# AddressSanitizer + UndefinedBehaviorSanitizer. Mesa and the X libraries leak a little at exit, so
# leak detection is off for GL tests only.
# The normal build ran every test alone and every program whole; here each program runs in a few
# processes that share its tests out, so that every test runs under the sanitizers once.
stage "building the sanitizer tree"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNEVO_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitized_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$sanitized_flags" \
  -DNEVO_SHARDED_TESTS=ON -DNEVO_BUILD_BENCHMARKS=OFF -DNEVO_BUILD_EXAMPLES=OFF > /dev/null
existing=$(cmake --build "$root/build-asan" --target help | awk -F: '{print $1}')
build_targets=()
for t in utils_tests geom_tests zolt_tests qor_tests nevo_draw_tests nevo_draw_gl_tests daxo_tests daxo_gl_tests nevo_tests nevo_gl_tests; do
  grep -qx "$t" <<<"$existing" && build_targets+=("$t")
done
cmake --build "$root/build-asan" -j "$jobs" --target "${build_targets[@]}"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "running the sanitizer tree's tests"
OMP_NUM_THREADS=4 ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$root/libs/ZOLT/fuzz/assimp-leaks.supp" \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" \
  --timeout 900 -L 'utils|geom|zolt|nevo_draw|daxo|nevo' -LE gl
if grep -qx -e qor_tests -e nevo_draw_gl_tests -e daxo_gl_tests -e nevo_gl_tests <<<"$existing"; then
  ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" --timeout 900 -L gl
fi
# Fuzz smoke runs: the block file reader and the imports of the model formats that have checks of ours in
# front of Assimp, under libFuzzer (clang, libraries instrumented for coverage), each from its seed corpus
# for a bounded time; a crash, a leak (but Assimp's own, see the suppressions), an input taking over 10 s
# or one allocation above 512 MB fails it.
stage "building the fuzzing tree"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimized_flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimized_flags" \
  -DNEVO_SANITIZE=ON -DNEVO_FUZZ=ON -DNEVO_BUILD_TESTS=OFF -DNEVO_BUILD_BENCHMARKS=OFF \
  -DNEVO_BUILD_EXAMPLES=OFF > /dev/null
fuzzed_formats=(bvh ply dae)
fuzz_targets=(zolt_block_file_fuzzer zolt_import_record_fuzzer zolt_picture_fuzzer)
for format in "${fuzzed_formats[@]}"; do fuzz_targets+=("zolt_${format}_import_fuzzer"); done
cmake --build "$root/build-fuzz" -j "$jobs" --target "${fuzz_targets[@]}"
fuzz() {
  local target=$1 format=$2 seconds=$3
  shift 3
  local corpus seeder=()
  corpus="$(mktemp -d)"
  # The record target writes its own seeds.
  if [ "$format" = record ]; then seeder=("$root/build-fuzz/libs/ZOLT/$target"); fi
  "$root/scripts/fuzz-seeds.sh" "$corpus" "$format" "${seeder[@]}"
  LSAN_OPTIONS=suppressions="$root/libs/ZOLT/fuzz/assimp-leaks.supp" ASAN_OPTIONS=detect_leaks=1 \
    "$root/build-fuzz/libs/ZOLT/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 "$@" "$corpus"
  rm -rf "$corpus"
}
stage "fuzzing"
fuzz zolt_block_file_fuzzer zolt 20
for format in "${fuzzed_formats[@]}"; do
  fuzz "zolt_${format}_import_fuzzer" "$format" 15 -max_len=16384
done
# What the import worker sends its host: the reader of its answers.
fuzz zolt_import_record_fuzzer record 15 -max_len=65536
# The picture decoding: the sample models' small textures and a two-pixel GIF.
fuzz zolt_picture_fuzzer picture 15 -max_len=16384
stage "done"
echo "All tests passed."
