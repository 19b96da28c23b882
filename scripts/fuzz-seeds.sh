#!/usr/bin/env bash
# Writes the seed corpus of a fuzz target. For the block file target (the default, "zolt"): small valid
# block files (an empty file, point clouds with and without extra properties and a space, a scan, a mesh),
# built byte by byte from the documented layout. For a model import target ("bvh", "ply", "dae"): the
# sample models of the assimp-testmodels package, made small enough for the fuzzer to mutate ("obj",
# "stl" and "fbx" serve the targets that look for Assimp's own faults). For the import record target
# ("record", given the built fuzzer): the records of those sample models' in-process imports, which the
# fuzzer writes itself, the BVH captures cut as for the BVH target.
# Usage: fuzz-seeds.sh <output folder> [zolt|bvh|ply|dae|obj|stl|fbx|picture|record <record fuzzer>]
set -euo pipefail
out="${1:?usage: fuzz-seeds.sh <output folder> [zolt|bvh|ply|dae|obj|stl|fbx|picture|record <record fuzzer>]}"
format="${2:-zolt}"
mkdir -p "$out"
models=/usr/share/assimp/models
# Longest seed of a model format; the test command runs its fuzzers with this -max_len.
max_model_seed=16384

case "$format" in
  zolt) ;;
  bvh)
    # Each capture's hierarchy with the first two of its frames.
    for f in "$models"/BVH/*.bvh; do
      awk '/^MOTION/ { motion = 1; print; print "Frames: 2"; next }
           motion && /^Frames:/ { next }
           motion && /^Frame Time:/ { print; values = 2; next }
           !motion { print; next }
           values > 0 { print; values-- }' "$f" > "$out/$(basename "$f")"
    done
    exit 0 ;;
  ply | obj | stl | fbx)
    folder="$models/$(tr '[:lower:]' '[:upper:]' <<<"$format")"
    find "$folder" -maxdepth 1 -type f -iname "*.$format" -size -$((max_model_seed + 1))c -exec cp {} "$out/" \;
    exit 0 ;;
  dae)
    # Whitespace runs become one space and none stays between tags: the samples shrink to a size the
    # fuzzer takes, and its mutations fall on markup and values rather than on indentation.
    for f in "$models"/Collada/*.dae "$models"/Collada/*.DAE; do
      stripped="$out/$(basename "$f")"
      tr -s ' \t\r\n' ' ' < "$f" | sed 's/> </></g' > "$stripped"
      [ "$(wc -c < "$stripped")" -le "$max_model_seed" ] || rm "$stripped"
    done
    exit 0 ;;
  record)
    fuzzer="${3:?usage: fuzz-seeds.sh <output folder> record <record fuzzer>}"
    captures="$(mktemp -d)"
    trap 'rm -rf "$captures"' EXIT
    bash "$0" "$captures" bvh
    # The other samples where they lie, beside the textures and material libraries they name.
    mapfile -t inputs < <(find "$models"/PLY "$models"/OBJ "$models"/STL "$models"/Collada "$models"/FBX -type f \
      \( -iname '*.ply' -o -iname '*.obj' -o -iname '*.stl' -o -iname '*.dae' -o -iname '*.fbx' \) -size -1024k | sort)
    "$fuzzer" -write_seeds="$out" "${inputs[@]}" "$captures"/*.bvh
    exit 0 ;;
  picture)
    # For the picture decoding target ("picture"): the sample models' small textures (PNG, JPEG, BMP), a
    # GIF of two pixels (a table of black and white, 3-bit LZW codes clear, 1, 0, end) and, as the samples'
    # TGA textures are large, two small TGA pictures: 2 x 2 run-length RGB (a run of 3, one pixel as it is)
    # and 2 x 1 colour-mapped (two 24-bit colours, indices 1 and 0).
    find "$models" -type f \( -iname '*.png' -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.bmp' -o -iname '*.gif' \) \
      -size -$((max_model_seed + 1))c -exec cp {} "$out/" \;
    printf 'GIF89a\x02\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x0c\x0a\x00\x3b' \
      > "$out/two_pixels.gif"
    printf '\x00\x00\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x02\x00\x18\x20\x82\x10\x20\x30\x00\x40\x50\x60' \
      > "$out/run_length.tga"
    printf '\x00\x01\x01\x00\x00\x02\x00\x18\x00\x00\x00\x00\x02\x00\x01\x00\x08\x20\x00\x00\xff\xff\x00\x00\x01\x00' \
      > "$out/colour_mapped.tga"
    # EXIF orientations: a 2 x 2 RGB PNG whose eXIf chunk says 6 (little-endian), and each sample JPEG with
    # an APP1 segment after its start marker that says 8 (big-endian).
    printf '\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x1a\x65\x58\x49\x66\x49\x49\x2a\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\xb7\x48\x11\x29\x00\x00\x00\x12\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\x00\x04\xff\x41\xe8\xff\xff\xff\x00\x1f\xee\x05\xfb\x97\xae\x1c\x51\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82' \
      > "$out/turned.png"
    for f in "$out"/*.jpg "$out"/*.jpeg; do
      [ -f "$f" ] || continue
      { head -c 2 "$f"
        printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x08\x00\x00\x00\x00\x00\x00'
        tail -c +3 "$f"; } > "$out/turned_$(basename "$f")"
    done
    exit 0 ;;
  *) echo "fuzz-seeds.sh: unknown format $format" >&2; exit 2 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Little-endian unsigned value of n bytes.
le() {
  local value=$1 bytes=$2 text="" byte i
  for ((i = 0; i < bytes; i++)); do
    printf -v byte '\\x%02x' $(((value >> (8 * i)) & 255))
    text+=$byte
  done
  printf "$text"
}
# Length-prefixed string.
str() { le ${#1} 4; printf '%s' "$1"; }
# Floats by their bit patterns.
f0() { le 0 4; }
f1() { le 0x3f800000 4; }
f2() { le 0x40000000 4; }

# Property header: key, data type, element size.
property() { str "$1"; le "$2" 4; le "$3" 8; }
# Basis record (version 1): id, up, forward, handedness.
basis() { le 1 1; str "$1"; le "$2" 1; le "$3" 1; le 1 1; }

# block_file <output> <type> <version> <body file> [...]: header, bodies, navigation table.
block_file() {
  local output=$1 offset=21 nav="$work/nav" bodies="$work/bodies" count=0
  shift
  : >"$nav"
  : >"$bodies"
  while [ $# -gt 0 ]; do
    { str "$1"; le "$2" 1; le "$offset" 8; } >>"$nav"
    cat "$3" >>"$bodies"
    offset=$((offset + $(wc -c <"$3")))
    count=$((count + 1))
    shift 3
  done
  { printf 'ZOLT FILE\0'; le 8 2; le 1 1; le "$offset" 8; cat "$bodies"; le "$count" 2; cat "$nav"; } >"$output"
}

# Two points, positions only, no space.
{ le 2 4; le 1 8; property positions 2 12; f0; f0; f0; f1; f2; f0; le 0 1; } >"$work/cloud"
# Two points with normals, intensities and a raw property, in a space (up +y, forward -z, metres, camera).
{
  le 2 4; le 4 8
  property positions 2 12; property normals 2 12; property intensities 1 4; property tag 0 2
  f0; f0; f0; f1; f1; f1
  f0; f0; f1; f0; f1; f0
  f1; f2
  le 7 2; le 9 2
  le 1 1; basis "ZOLT Camera" 1 5; le 2 1; le 3 1; le 1 1
} >"$work/cloud_space"
# The scan's point cloud, then the scan: two points on a 2 x 1 grid, a camera record, pixel coordinates.
{
  le 0 8; le 2 4; le 2 4; le 1 4; le 0 8
  basis "ZOLT Camera" 1 5
  f1; f0; f0; f0; f1; f0; f0; f0; f1  # camera basis
  f0; f0; f0                          # camera position
  f1; f1; f0; f0                      # fx fy cx cy
  f0; f0; f0; f0; f0                  # distortion
  le 0 4; le 0 4; le 1 4; le 0 4
} >"$work/scan"
# Three points, one triangle and the mesh naming both (flags: points and faces).
{ le 3 4; le 1 8; property positions 2 12; f0; f0; f0; f1; f0; f0; f0; f1; f0; le 0 1; } >"$work/mesh_points"
{ le 3 4; le 0 4; le 1 4; le 2 4; } >"$work/faces"
{ le 5 1; le 0 8; le 0 8; } >"$work/mesh"
{ le 5 1; le 2 8; le 0 8; } >"$work/mesh_after_two_clouds"

block_file "$out/empty.zolt"
block_file "$out/cloud.zolt" PointCloudDataBlock 1 "$work/cloud"
block_file "$out/cloud_space.zolt" PointCloudDataBlock 1 "$work/cloud_space"
block_file "$out/scan.zolt" PointCloudDataBlock 1 "$work/cloud" ScanDataBlock 3 "$work/scan"
block_file "$out/mesh.zolt" PointCloudDataBlock 1 "$work/mesh_points" TriangulationDataBlock 0 "$work/faces" \
  MeshDataBlock 0 "$work/mesh"
block_file "$out/everything.zolt" PointCloudDataBlock 1 "$work/cloud_space" PointCloudDataBlock 1 "$work/cloud" \
  ScanDataBlock 3 "$work/scan" PointCloudDataBlock 1 "$work/mesh_points" TriangulationDataBlock 0 "$work/faces" \
  MeshDataBlock 0 "$work/mesh_after_two_clouds"
