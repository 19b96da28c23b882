# Compares the importer with Assimp's own reader in the same run.
bench_link_assimp(assimp_bench)

# Open3D's PLY reader, the fastest peer at hand, when it is installed (libopen3d-dev).
find_package(Open3D CONFIG QUIET)
if(TARGET Open3D::Open3D)
  target_link_libraries(assimp_bench PRIVATE Open3D::Open3D)
  target_compile_definitions(assimp_bench PRIVATE ZOLT_BENCH_OPEN3D=1)
endif()
