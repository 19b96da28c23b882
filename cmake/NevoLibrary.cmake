# Helpers shared by every library of the family.
include(GenerateExportHeader)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Hosts include public headers by their path below libs/ ("ZOLT/src/PointCloud.h", "Utils/Log.h") and
# the generated export headers by name ("zolt_export.h"); the installed tree keeps both under one root.
set(NEVO_INCLUDE_ROOT "${PROJECT_SOURCE_DIR}/libs")
set(NEVO_EXPORT_DIR "${PROJECT_BINARY_DIR}/exports")
set(NEVO_INSTALL_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/nevo")
set(NEVO_INSTALL_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/nevo")
set(NEVO_INSTALL_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# nevo_add_library(<target> SOURCES_DIR <dir> [EXCLUDE <regex>] [INTERNAL_HEADERS <regex>]
#                  [TESTED_INTERNALS <regex>])
# Builds a shared library from every .cpp below <dir> (but those in tests/ and fuzz/ folders below <dir>
# and those whose path below <dir>, written "/sub/File.cpp", matches EXCLUDE), with hidden default
# visibility and a generated <target>_export.h holding the <TARGET>_EXPORT macro. The library, its
# headers (all but internal/, tests/, gl_tests/, fuzz/ and those matching INTERNAL_HEADERS) and its export header
# are installed; the package files (CMake package "nevo" with nevo::<target>, pkg-config) follow the
# dependencies the library declares with target_link_libraries.
# Sources matching TESTED_INTERNALS are internal (hidden) code that test programs call directly: they are
# compiled once, as the object library <target>_internals, which the library takes in and test programs
# link besides the library. They see what the library's own sources see.
function(nevo_add_library target)
  cmake_parse_arguments(ARG "" "SOURCES_DIR;EXCLUDE;INTERNAL_HEADERS;TESTED_INTERNALS" "" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${ARG_SOURCES_DIR}/*.cpp" "${ARG_SOURCES_DIR}/*.h")
  # Only the folders below <dir> count: the whole tree may well lie in a folder named tests or fuzz.
  set(sources "")
  set(tested_internals "")
  foreach(source ${found})
    file(RELATIVE_PATH below "${ARG_SOURCES_DIR}" "${source}")
    set(below "/${below}")
    if(below MATCHES "/(tests|fuzz)/")
      continue()
    endif()
    if(ARG_EXCLUDE)
      if(below MATCHES "${ARG_EXCLUDE}")
        continue()
      endif()
    endif()
    if(ARG_TESTED_INTERNALS AND below MATCHES "${ARG_TESTED_INTERNALS}")
      list(APPEND tested_internals "${source}")
    else()
      list(APPEND sources "${source}")
    endif()
  endforeach()
  add_library(${target} SHARED ${sources})
  if(tested_internals)
    # They are built as the library's own sources are: with its export macro and the dependencies it
    # declares, whenever it declares them.
    add_library(${target}_internals OBJECT ${tested_internals})
    target_compile_definitions(${target}_internals PRIVATE ${target}_EXPORTS)
    target_link_libraries(${target}_internals PUBLIC "$<TARGET_PROPERTY:${target},LINK_LIBRARIES>")
    target_sources(${target} PRIVATE "$<TARGET_OBJECTS:${target}_internals>")
  endif()
  add_library(nevo::${target} ALIAS ${target})
  generate_export_header(${target} EXPORT_FILE_NAME "${NEVO_EXPORT_DIR}/${target}_export.h")
  target_include_directories(${target} PUBLIC
    "$<BUILD_INTERFACE:${NEVO_INCLUDE_ROOT}>"
    "$<BUILD_INTERFACE:${NEVO_EXPORT_DIR}>"
    "$<INSTALL_INTERFACE:${NEVO_INSTALL_INCLUDE_DIR}>")
  # The libraries of the family find each other beside themselves wherever they are installed.
  set_target_properties(${target} PROPERTIES
    VERSION "${PROJECT_VERSION}"
    SOVERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}"
    INSTALL_RPATH "$ORIGIN")

  install(TARGETS ${target} EXPORT nevoTargets
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  file(RELATIVE_PATH header_dir "${NEVO_INCLUDE_ROOT}" "${ARG_SOURCES_DIR}")
  set(internal_headers "")
  if(ARG_INTERNAL_HEADERS)
    set(internal_headers REGEX "${ARG_INTERNAL_HEADERS}" EXCLUDE)
  endif()
  # A PATTERN matches the whole name of a file or folder below <dir>, never a folder above it.
  install(DIRECTORY "${ARG_SOURCES_DIR}/" DESTINATION "${NEVO_INSTALL_INCLUDE_DIR}/${header_dir}"
    FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp" PATTERN "*.inl"
    PATTERN "internal" EXCLUDE PATTERN "tests" EXCLUDE PATTERN "gl_tests" EXCLUDE PATTERN "fuzz" EXCLUDE
    PATTERN "cmake" EXCLUDE
    ${internal_headers})
  install(FILES "${NEVO_EXPORT_DIR}/${target}_export.h" DESTINATION "${NEVO_INSTALL_INCLUDE_DIR}")
  set_property(GLOBAL APPEND PROPERTY NEVO_LIBRARIES ${target})
endfunction()

# How a test program's tests reach CTest. By default each test runs in a process of its own (discovered
# by gtest_discover_tests) and, unless the program can only run one test per process, the whole program
# runs once more as "<target>.whole", so that state one test leaves behind for the next cannot hide: the
# single runs find a test that passes only after another, the whole run one that breaks another.
# With NEVO_SHARDED_TESTS (the sanitizer build of the test command) the program instead runs in
# NEVO_TEST_SHARDS processes ("<target>.shard<i>"), each taking every shard-th test as GoogleTest's
# sharding assigns them: every test runs once, under the sanitizer, beside others in one process, and the
# many processes of the single runs are not paid again where the normal build already ran them.
option(NEVO_SHARDED_TESTS "Run each test program in NEVO_TEST_SHARDS processes instead of one per test plus a whole run" OFF)
set(NEVO_TEST_SHARDS 6 CACHE STRING "Processes each test program runs in with NEVO_SHARDED_TESTS")

# nevo_add_whole_test(<target> LABELS <labels...>)
# The test program once more as one CTest test "<target>.whole" that runs all its tests in one process.
# It runs beside the single tests: its working and temporary directories are its own, so that files of
# the same name do not collide. Its time limit only catches a hang: the import library's program runs
# for minutes, its forking and exiting tests slower in one large process than each alone. It starts
# among the first (COST), as the longest of the run.
function(nevo_add_whole_test target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  nevo_add_program_test(${target} ${target}.whole LABELS ${ARG_LABELS})
endfunction()

# nevo_add_program_test(<target> <name> LABELS <labels...> [ENVIRONMENT <assignments...>])
# One CTest test that runs the program <target> in a working and temporary folder of its own.
function(nevo_add_program_test target name)
  cmake_parse_arguments(ARG "" "" "LABELS;ENVIRONMENT" ${ARGN})
  set(directory "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  file(MAKE_DIRECTORY "${directory}/tmp")
  add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY "${directory}")
  set(environment "TEST_TMPDIR=${directory}/tmp/" "TMPDIR=${directory}/tmp" ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 3600 COST 1000
    ENVIRONMENT "${environment}")
endfunction()

# nevo_register_tests(<target> LABELS <labels...> [ONE_TEST_PER_PROCESS])
# Makes the tests of the program <target> known to CTest as described above.
function(nevo_register_tests target)
  cmake_parse_arguments(ARG "ONE_TEST_PER_PROCESS" "" "LABELS" ${ARGN})
  if(NEVO_SHARDED_TESTS AND NOT ARG_ONE_TEST_PER_PROCESS)
    math(EXPR last "${NEVO_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      nevo_add_program_test(${target} ${target}.shard${shard} LABELS ${ARG_LABELS}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${NEVO_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    return()
  endif()
  gtest_discover_tests(${target} PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
  if(NOT ARG_ONE_TEST_PER_PROCESS)
    nevo_add_whole_test(${target} LABELS ${ARG_LABELS})
  endif()
endfunction()

# nevo_precompile_test_headers(<target>)
# Every test source parses GoogleTest's headers and the same few standard ones: a test program parses
# them once, as a precompiled header.
function(nevo_precompile_test_headers target)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring>
    <filesystem> <fstream> <functional> <limits> <memory> <sstream> <string> <vector>)
endfunction()

# nevo_add_tests(<target> DIR <dir> LIBS <libs...> [LABELS <labels...>] [ONE_TEST_PER_PROCESS])
# One GoogleTest program per library from every .cpp in <dir> but those in a programs/ folder below it
# (programs the tests start), its tests known to CTest with the given labels (nevo_register_tests: each
# in its own process and the whole program once more, unless its tests can only run one per process,
# ONE_TEST_PER_PROCESS: the framework starts once per process). Tests find
# their own files under NEVO_TEST_DATA_DIR and the shipped assets (fonts) under NEVO_ASSET_DIR.
function(nevo_add_tests target)
  cmake_parse_arguments(ARG "ONE_TEST_PER_PROCESS" "DIR" "LIBS;LABELS" ${ARGN})
  if(NOT NEVO_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  set(tests "")
  foreach(source ${sources})
    file(RELATIVE_PATH below "${ARG_DIR}" "${source}")
    if(NOT "/${below}" MATCHES "/programs/")
      list(APPEND tests "${source}")
    endif()
  endforeach()
  set(sources ${tests})
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE NEVO_TEST_DATA_DIR="${ARG_DIR}/data"
    NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
  nevo_precompile_test_headers(${target})
  if(ARG_ONE_TEST_PER_PROCESS)
    nevo_register_tests(${target} LABELS ${ARG_LABELS} ONE_TEST_PER_PROCESS)
  else()
    nevo_register_tests(${target} LABELS ${ARG_LABELS})
  endif()
endfunction()

# How a host finds a public dependency of a library: the find_package arguments for the CMake package
# and the pkg-config module ("" when its headers lie on the default path and it has no library).
# Dependencies found through pkg_check_modules(<prefix> IMPORTED_TARGET <module>) need no entry.
set(NEVO_KNOWN_DEPENDENCIES
  "glm::glm|glm|glm"
  "nlohmann_json::nlohmann_json|nlohmann_json 3|nlohmann_json"
  "cereal::cereal|cereal|"
  "Eigen3::Eigen|Eigen3 NO_MODULE|eigen3"
  "assimp::assimp|assimp|assimp"
  "glbinding::glbinding|glbinding|"
  "Threads::Threads|Threads|")

# Sets <find_var> to the lines a package configuration needs to make <dependency> known and
# <pkg_var> to its pkg-config module.
function(nevo_describe_dependency dependency find_var pkg_var)
  set(find_lines "")
  set(module "")
  get_property(family GLOBAL PROPERTY NEVO_LIBRARIES)
  string(REGEX REPLACE "^nevo::" "" unaliased "${dependency}")
  if(unaliased IN_LIST family)
    nevo_pkg_config_name(${unaliased} module)
  elseif(dependency MATCHES "^PkgConfig::(.+)$")
    set(prefix "${CMAKE_MATCH_1}")
    # pkg_check_modules keeps the arguments it was called with; the modules are what is not a keyword.
    set(module "${__pkg_config_arguments_${prefix}}")
    list(REMOVE_ITEM module REQUIRED QUIET GLOBAL IMPORTED_TARGET NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
    list(JOIN module " " module)
    string(CONCAT find_lines
      "find_dependency(PkgConfig)\n"
      "if(NOT TARGET ${dependency})\n"
      "  pkg_check_modules(${prefix} REQUIRED QUIET IMPORTED_TARGET ${module})\n"
      "endif()\n")
  else()
    set(known FALSE)
    foreach(entry ${NEVO_KNOWN_DEPENDENCIES})
      string(REPLACE "|" ";" fields "${entry}")
      list(GET fields 0 name)
      if(name STREQUAL dependency)
        list(GET fields 1 package)
        list(LENGTH fields field_count)
        if(field_count GREATER 2)
          list(GET fields 2 module)
        endif()
        set(find_lines "find_dependency(${package})\n")
        set(known TRUE)
      endif()
    endforeach()
    if(NOT known)
      message(WARNING "The installed package files do not know how a host finds '${dependency}', a public "
        "dependency of the family: add it to NEVO_KNOWN_DEPENDENCIES in cmake/NevoLibrary.cmake.")
    endif()
  endif()
  set(${find_var} "${find_lines}" PARENT_SCOPE)
  set(${pkg_var} "${module}" PARENT_SCOPE)
endfunction()

# pkg-config module of a library of the family: "nevo-<target>", or the target's own name when it
# already starts with "nevo".
function(nevo_pkg_config_name target out_var)
  if(target MATCHES "^nevo")
    set(${out_var} "${target}" PARENT_SCOPE)
  else()
    set(${out_var} "nevo-${target}" PARENT_SCOPE)
  endif()
endfunction()

# Runs once every library has declared its dependencies: writes the CMake package and one pkg-config
# file per library.
function(nevo_write_package_files)
  get_property(libraries GLOBAL PROPERTY NEVO_LIBRARIES)
  if(NOT libraries)
    return()
  endif()
  set(package_dependencies "")
  file(RELATIVE_PATH pc_to_prefix "/root/${NEVO_INSTALL_PKGCONFIG_DIR}" "/root")
  foreach(target ${libraries})
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    set(requires "")
    if(interface)
      foreach(dependency ${interface})
        # Link-only and build-tree entries concern no host of the installed tree; "::@" marks the
        # directory a dependency was named in.
        if(dependency MATCHES "^(\\$<|::@)")
          continue()
        endif()
        nevo_describe_dependency(${dependency} find_lines module)
        if(find_lines)
          list(APPEND package_dependencies "${find_lines}")
        endif()
        if(module)
          list(APPEND requires ${module})
        endif()
      endforeach()
    endif()
    list(REMOVE_DUPLICATES requires)
    string(REPLACE ";" " " requires "${requires}")
    nevo_pkg_config_name(${target} module)
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
      set(output_name ${target})
    endif()
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc" CONTENT
"prefix=\${pcfiledir}/${pc_to_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${NEVO_INSTALL_INCLUDE_DIR}

Name: ${module}
Description: ${target}, a library of the nevo family
Version: ${PROJECT_VERSION}
Requires: ${requires}
Cflags: -I\${includedir}
Libs: -L\${libdir} -l${output_name}
")
    install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc" DESTINATION "${NEVO_INSTALL_PKGCONFIG_DIR}")
  endforeach()

  # Each dependency is made known once, in the order the libraries declared them.
  list(REMOVE_DUPLICATES package_dependencies)
  string(REPLACE ";" "" NEVO_PACKAGE_DEPENDENCIES "${package_dependencies}")
  file(WRITE "${PROJECT_BINARY_DIR}/nevoConfig.cmake.in"
"@PACKAGE_INIT@
# The nevo family: nevo::<library> for every installed library, with the public dependencies each one
# passes on to its hosts.
include(CMakeFindDependencyMacro)
${NEVO_PACKAGE_DEPENDENCIES}
include(\"\${CMAKE_CURRENT_LIST_DIR}/nevoTargets.cmake\")
check_required_components(nevo)
")
  configure_package_config_file("${PROJECT_BINARY_DIR}/nevoConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/nevoConfig.cmake" INSTALL_DESTINATION "${NEVO_INSTALL_CMAKE_DIR}")
  write_basic_package_version_file("${PROJECT_BINARY_DIR}/nevoConfigVersion.cmake"
    VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMinorVersion)
  install(EXPORT nevoTargets NAMESPACE nevo:: DESTINATION "${NEVO_INSTALL_CMAKE_DIR}")
  install(FILES "${PROJECT_BINARY_DIR}/nevoConfig.cmake" "${PROJECT_BINARY_DIR}/nevoConfigVersion.cmake"
    DESTINATION "${NEVO_INSTALL_CMAKE_DIR}")
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL nevo_write_package_files)
