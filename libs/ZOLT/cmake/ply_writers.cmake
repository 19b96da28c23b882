# The PLY writers of the point-cloud library and of Open3D, whose files the PLY import tests read. Open3D
# (libopen3d-dev) is optional: without it those cases are skipped.
function(zolt_add_ply_writers_to_tests)
  if(TARGET zolt_tests)
    find_package(PCL REQUIRED COMPONENTS common io)
    target_link_libraries(zolt_tests PRIVATE ${PCL_LIBRARIES})
    find_package(Open3D CONFIG QUIET)
    if(TARGET Open3D::Open3D)
      target_link_libraries(zolt_tests PRIVATE Open3D::Open3D)
      target_compile_definitions(zolt_tests PRIVATE ZOLT_TESTS_OPEN3D=1)
    endif()
  endif()
endfunction()
cmake_language(DEFER CALL zolt_add_ply_writers_to_tests)
