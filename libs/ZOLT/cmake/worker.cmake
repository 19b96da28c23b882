# The worker: every file Assimp reads, and every picture file, is read in a process of its own, confined
# with seccomp (libseccomp) and resource limits, so that a file that breaks its reader cannot break the host. It lies
# at the same path relative to libzolt in the build tree and in an installed tree
# (<libexecdir>/nevo/zolt_import_worker), where the library finds it.
pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
set(zolt_worker_dir "${CMAKE_CURRENT_LIST_DIR}/../worker")
file(RELATIVE_PATH zolt_library_from_worker "/prefix/${CMAKE_INSTALL_LIBEXECDIR}/nevo" "/prefix/${CMAKE_INSTALL_LIBDIR}")
get_filename_component(zolt_worker_from_library_dir "${zolt_worker_from_library}" DIRECTORY)

# The worker program's own side, which the worker and its test stand-in share: all of worker/ but its
# main.
file(GLOB zolt_worker_program_files CONFIGURE_DEPENDS "${zolt_worker_dir}/*.cpp")
list(FILTER zolt_worker_program_files EXCLUDE REGEX "/WorkerMain\\.cpp$")
add_library(zolt_worker_session OBJECT ${zolt_worker_program_files})
target_link_libraries(zolt_worker_session PUBLIC zolt_assimp_bridge PkgConfig::SECCOMP)

# zolt_add_worker_program(<target> <source>): a worker program (the worker, or a test stand-in for it).
function(zolt_add_worker_program target source)
  add_executable(${target} "${source}")
  # libstb first: Assimp's libdraco exports its own older copy of stb, and the first library loaded that
  # defines a name answers every call of it, libstb's own inner calls included. The worker decodes with
  # the stb that the picture checks walk.
  target_link_libraries(${target} PRIVATE PkgConfig::ZOLT_STB zolt_worker_session)
  zolt_add_assimp_bridge(${target})
  # Wherever the host's build puts the library.
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:zolt>/${zolt_worker_from_library_dir}")
endfunction()

zolt_add_worker_program(zolt_import_worker "${zolt_worker_dir}/WorkerMain.cpp")
set_target_properties(zolt_import_worker PROPERTIES INSTALL_RPATH "$ORIGIN/${zolt_library_from_worker}")
install(TARGETS zolt_import_worker RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/nevo")

# Whatever links zolt gets the worker built too, an embedding host's targets included. The worker itself
# is left out, as it links zolt.
add_library(zolt_import_worker_built INTERFACE)
add_dependencies(zolt_import_worker_built zolt_import_worker)
target_link_libraries(zolt INTERFACE
  "$<BUILD_INTERFACE:$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,zolt_import_worker>>:zolt_import_worker_built>>")

if(NEVO_BUILD_TESTS)
  zolt_add_worker_program(zolt_import_worker_standin "${CMAKE_CURRENT_LIST_DIR}/../tests/programs/ImportWorkerStandIn.cpp")
  # A host that exits while its threads import, which the worker tests start beside the stand-in.
  add_executable(zolt_exiting_host "${CMAKE_CURRENT_LIST_DIR}/../tests/programs/ExitingHost.cpp")
  target_link_libraries(zolt_exiting_host PRIVATE zolt)
  set_target_properties(zolt_exiting_host PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "$<TARGET_FILE_DIR:zolt>/${zolt_worker_from_library_dir}")
  # The worker tests start these programs, so building the tests builds them; the test target exists only
  # once this directory has been processed.
  function(zolt_tests_start_the_standin)
    if(TARGET zolt_tests)
      add_dependencies(zolt_tests zolt_import_worker_standin zolt_exiting_host)
    endif()
  endfunction()
  cmake_language(DEFER CALL zolt_tests_start_the_standin)
endif()
