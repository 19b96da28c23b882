# The framework viewer; finds the skin and shaders in the repository's asset directory unless
# NEVO_ASSETS names another one.
find_package(PkgConfig REQUIRED)
find_package(glbinding REQUIRED)
pkg_check_modules(VIEWER_GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(VIEWER_STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(viewer PRIVATE nevo nevo_draw qor glbinding::glbinding PkgConfig::VIEWER_GLFW PkgConfig::VIEWER_STB)
target_compile_definitions(viewer PRIVATE NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")

# The viewer starts on its sample, draws a few frames and saves the window (under Xvfb in the tests).
if(NEVO_BUILD_TESTS)
  set(viewer_check_dir "${CMAKE_CURRENT_BINARY_DIR}/viewer_check")
  file(MAKE_DIRECTORY "${viewer_check_dir}")
  add_test(NAME ViewerShowsTheSampleAndSavesTheWindow
    COMMAND viewer --frames 5 --screenshot "${viewer_check_dir}/sample.png"
    WORKING_DIRECTORY "${viewer_check_dir}")
  set_tests_properties(ViewerShowsTheSampleAndSavesTheWindow PROPERTIES LABELS gl)
endif()

# The viewer run on generated files: framing in pixels, cameras kept between runs and stored layouts
# against the parts of the file opened (every .cpp of viewer_tests, ViewerLayoutTest.cpp among them).
if(NEVO_BUILD_TESTS)
  find_package(glm REQUIRED)
  nevo_add_tests(viewer_tests DIR "${CMAKE_CURRENT_SOURCE_DIR}/viewer_tests" LIBS utils PkgConfig::VIEWER_STB glm::glm
    LABELS gl)
  if(TARGET viewer_tests)
    target_compile_definitions(viewer_tests PRIVATE VIEWER_BINARY="$<TARGET_FILE:viewer>"
                                                    VIEWER_ASSET_DIR="${PROJECT_SOURCE_DIR}/assets")
    add_dependencies(viewer_tests viewer)
  endif()
endif()
