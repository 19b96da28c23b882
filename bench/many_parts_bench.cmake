# Opens files through the framework's window under a display (Xvfb on machines without one).
target_link_libraries(many_parts_bench PRIVATE nevo)
target_compile_definitions(many_parts_bench PRIVATE NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
