# Renders through the render system and a bare-GL floor under a display (Xvfb on machines without one).
find_package(glbinding REQUIRED)
target_link_libraries(element_bench PRIVATE nevo_draw qor glbinding::glbinding)
target_compile_definitions(element_bench PRIVATE NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
