# The Open3D reference of the element benchmark: Debian's libopen3d-dev when it is installed; without it
# the program reports its runs as skipped.
find_package(Open3D QUIET)
find_package(OpenGL QUIET)
if(Open3D_FOUND AND OpenGL_FOUND)
  target_link_libraries(open3d_bench PRIVATE Open3D::Open3D OpenGL::GL)
  target_compile_definitions(open3d_bench PRIVATE NEVO_HAVE_OPEN3D=1)
endif()
