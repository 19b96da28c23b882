# Helpers shared by every library of the family.
include(GenerateExportHeader)

set(NEVO_EXPORT_DIR "${CMAKE_BINARY_DIR}/exports")

# nevo_add_library(<target> SOURCES_DIR <dir> [EXCLUDE <regex>])
# Builds a shared library from every .cpp below <dir> (tests/ and fuzz/ excluded), with hidden default
# visibility and a generated <target>_export.h holding the <TARGET>_EXPORT macro.
function(nevo_add_library target)
  cmake_parse_arguments(ARG "" "SOURCES_DIR;EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_SOURCES_DIR}/*.cpp" "${ARG_SOURCES_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${target} SHARED ${sources})
  generate_export_header(${target} EXPORT_FILE_NAME "${NEVO_EXPORT_DIR}/${target}_export.h")
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/libs" "${NEVO_EXPORT_DIR}")
endfunction()

# nevo_add_tests(<target> DIR <dir> LIBS <libs...> [LABELS <labels...>] [XVFB])
# One GoogleTest program per library from every .cpp in <dir>; each test is discovered into CTest with
# the given labels. Tests find their own files under NEVO_TEST_DATA_DIR and the shipped assets (fonts)
# under NEVO_ASSET_DIR.
function(nevo_add_tests target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;LABELS" ${ARGN})
  if(NOT NEVO_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE NEVO_TEST_DATA_DIR="${ARG_DIR}/data"
    NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
  gtest_discover_tests(${target} PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()
