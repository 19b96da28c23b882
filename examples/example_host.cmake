# What the host prints and saves for a file given on its command line.
if(NEVO_BUILD_TESTS)
  nevo_add_tests(example_host_tests DIR "${CMAKE_CURRENT_SOURCE_DIR}/example_host_tests")
  if(TARGET example_host_tests)
    target_compile_definitions(example_host_tests PRIVATE EXAMPLE_HOST="$<TARGET_FILE:example_host>")
    add_dependencies(example_host_tests example_host)
  endif()
endif()
