# The Assimp import bridge joins identical vertices through meshoptimizer's vertex remap, linked
# privately: no meshoptimizer type appears in a header of the library.
find_package(meshoptimizer CONFIG REQUIRED)
target_link_libraries(zolt PRIVATE meshoptimizer::meshoptimizer)

# The bridge's sources are compiled into the test program as well (see assimp.cmake).
function(zolt_add_vertex_joining_to_tests)
  if(TARGET zolt_tests)
    target_sources(zolt_tests PRIVATE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/io/assimp/internal/AssimpVertexJoining.cpp")
    target_link_libraries(zolt_tests PRIVATE meshoptimizer::meshoptimizer)
  endif()
endfunction()
cmake_language(DEFER CALL zolt_add_vertex_joining_to_tests)
