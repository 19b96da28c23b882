# Renders through the render system under a display (Xvfb on machines without one).
find_package(glbinding REQUIRED)
target_link_libraries(render_bench PRIVATE nevo_draw qor glbinding::glbinding)
target_compile_definitions(render_bench PRIVATE NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
