# PLY, OBJ, COLLADA, STL, FBX and BVH are read and written through Assimp, linked privately: no Assimp
# type appears in an exported header. The targets are global: programs elsewhere in the tree (the
# benchmarks) link the import bridge too.
find_package(assimp CONFIG QUIET GLOBAL)
if(TARGET assimp::assimp)
  set(zolt_assimp_target assimp::assimp)
  set(zolt_assimp_version "${assimp_VERSION}")
else()
  pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET GLOBAL assimp)
  set(zolt_assimp_target PkgConfig::ASSIMP)
  set(zolt_assimp_version "${ASSIMP_VERSION}")
endif()
# COLLADA files are parsed once more before Assimp reads them, by the XML parser Assimp itself uses.
find_package(pugixml CONFIG REQUIRED GLOBAL)
target_link_libraries(zolt PRIVATE ${zolt_assimp_target} pugixml::pugixml)

# Where the worker that reads model files lies, seen from the library's folder: the same path in a build
# tree and in an installed one (see worker.cmake).
file(RELATIVE_PATH zolt_worker_from_library "/prefix/${CMAKE_INSTALL_LIBDIR}"
  "/prefix/${CMAKE_INSTALL_LIBEXECDIR}/nevo/zolt_import_worker")

# The import bridge is internal (hidden in the library). Programs that call it directly link its objects
# besides the library: the tests (which feed it hand-built Assimp scenes), the worker, the benchmarks and
# the fuzz targets. The worker's host side and the file pieces the checks use come with it; the textures
# of a model are weighed by the picture decoding, which comes along with stb. Its sources see what the
# library's own see.
file(GLOB_RECURSE zolt_bridge_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../src/io/*.cpp")
list(FILTER zolt_bridge_files INCLUDE REGEX "${zolt_bridge_sources}")
list(FILTER zolt_bridge_files EXCLUDE REGEX "${zolt_picture_sources}")
# The host side asks one function which worker program to start, with which limits. The library and every
# program that links the bridge get the installed answer; the test program defines its own instead.
set(zolt_installed_worker_setup "${CMAKE_CURRENT_LIST_DIR}/../src/io/worker/host/InstalledWorkerSetup.cpp")
list(FILTER zolt_bridge_files EXCLUDE REGEX "/InstalledWorkerSetup\\.cpp$")
add_library(zolt_assimp_bridge OBJECT ${zolt_bridge_files})
target_compile_definitions(zolt_assimp_bridge PRIVATE ZOLT_WORKER_FROM_LIBRARY="${zolt_worker_from_library}")
target_link_libraries(zolt_assimp_bridge PUBLIC zolt_stb_headers geom utils glm::glm ${zolt_assimp_target}
  pugixml::pugixml)
add_library(zolt_installed_worker_setup OBJECT "${zolt_installed_worker_setup}")
target_link_libraries(zolt_installed_worker_setup PUBLIC utils)
target_link_libraries(zolt PRIVATE zolt_assimp_bridge zolt_installed_worker_setup)
# The checks read numbers with Assimp's own readers, whose header brings its logging classes along.
set(zolt_hidden_assimp_symbols "${CMAKE_CURRENT_LIST_DIR}/hidden-assimp-symbols.map")
target_link_options(zolt PRIVATE "LINKER:--version-script=${zolt_hidden_assimp_symbols}")
set_property(TARGET zolt APPEND PROPERTY LINK_DEPENDS "${zolt_hidden_assimp_symbols}")

# libstb comes first, before Assimp: see zolt_stb_headers.
function(zolt_link_assimp_bridge target)
  target_link_libraries(${target} PRIVATE PkgConfig::ZOLT_STB zolt zolt_assimp_bridge zolt_picture_decoding)
endfunction()

function(zolt_add_assimp_bridge target)
  zolt_link_assimp_bridge(${target})
  target_link_libraries(${target} PRIVATE zolt_installed_worker_setup)
endfunction()

# The test target exists only once this directory has been processed.
# The tests also learn the version the build found: the checks in front of Assimp copy its readers. They
# choose their worker setup themselves (tests/WorkerSetupForTests.cpp).
function(zolt_add_assimp_bridge_to_tests)
  if(TARGET zolt_tests)
    zolt_link_assimp_bridge(zolt_tests)
    target_compile_definitions(zolt_tests PRIVATE ZOLT_ASSIMP_FOUND_VERSION="${zolt_assimp_version}")
  endif()
endfunction()
cmake_language(DEFER CALL zolt_add_assimp_bridge_to_tests)
