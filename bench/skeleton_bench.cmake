# Reads the capture with Assimp alone beside the import, makes the framework's skeleton resource and draws
# through the render system under a display (Xvfb on machines without one).
bench_link_assimp(skeleton_bench)
find_package(glbinding REQUIRED)
target_link_libraries(skeleton_bench PRIVATE nevo nevo_draw qor glbinding::glbinding)
target_compile_definitions(skeleton_bench PRIVATE NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
