# Draws through the render system; finds the shaders in the repository's asset directory by default.
target_link_libraries(render_host PRIVATE nevo_draw qor)
target_compile_definitions(render_host PRIVATE NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
