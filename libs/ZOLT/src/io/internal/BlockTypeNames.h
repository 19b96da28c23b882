#pragma once
// The type names of a block file's blocks, as the library's own code uses them. Constants that exit()
// never destroys: a thread still reading or writing a file while another calls exit() finds them whole,
// where DataBlockManager's strings, made from these for callers, are destroyed with the other statics.

namespace zolt::io::internal {

inline constexpr char POINTCLOUD_BLOCK[] = "PointCloudDataBlock";
inline constexpr char SCAN_BLOCK[] = "ScanDataBlock";
inline constexpr char MESH_BLOCK[] = "MeshDataBlock";
inline constexpr char TRIANGULATION_BLOCK[] = "TriangulationDataBlock";

}  // namespace zolt::io::internal
