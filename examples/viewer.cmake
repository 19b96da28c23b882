# The framework viewer; finds the skin and shaders in the repository's asset directory unless
# NEVO_ASSETS names another one.
find_package(PkgConfig REQUIRED)
find_package(glbinding REQUIRED)
pkg_check_modules(VIEWER_GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(VIEWER_STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(viewer PRIVATE nevo nevo_draw qor glbinding::glbinding PkgConfig::VIEWER_GLFW PkgConfig::VIEWER_STB)
target_compile_definitions(viewer PRIVATE NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
