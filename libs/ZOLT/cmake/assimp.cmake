# PLY, OBJ, COLLADA, STL, FBX and BVH are read and written through Assimp, linked privately: no Assimp
# type appears in an exported header. The targets are global: programs elsewhere in the tree (the
# benchmarks) compile the import bridge too.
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

set(zolt_assimp_bridge_dir "${CMAKE_CURRENT_LIST_DIR}/../src/io/assimp")
# Where the worker that reads model files lies, seen from the library's folder: the same path in a build
# tree and in an installed one (see worker.cmake).
file(RELATIVE_PATH zolt_worker_from_library "/prefix/${CMAKE_INSTALL_LIBDIR}"
  "/prefix/${CMAKE_INSTALL_LIBEXECDIR}/nevo/zolt_import_worker")
target_compile_definitions(zolt PRIVATE ZOLT_WORKER_FROM_LIBRARY="${zolt_worker_from_library}")

# The import bridge is internal (hidden in the library). Programs that call it directly compile its
# sources themselves: the tests (which feed it hand-built Assimp scenes), the worker and the fuzz targets.
# The worker's host side and the file pieces the checks use come with it; the textures of a model are
# weighed by the picture decoding, which comes along with stb.
pkg_check_modules(ZOLT_STB REQUIRED IMPORTED_TARGET GLOBAL stb)
set(zolt_io_dir "${CMAKE_CURRENT_LIST_DIR}/../src/io")
file(GLOB zolt_assimp_bridge_sources CONFIGURE_DEPENDS
  "${zolt_assimp_bridge_dir}/AssimpImporter.cpp" "${zolt_assimp_bridge_dir}/internal/*.cpp"
  "${zolt_io_dir}/worker/*.cpp" "${zolt_io_dir}/internal/MappedFile.cpp" "${zolt_io_dir}/internal/WritableCopy.cpp"
  "${zolt_io_dir}/internal/FreshMemory.cpp" "${zolt_io_dir}/internal/Picture*.cpp")
list(FILTER zolt_assimp_bridge_sources EXCLUDE REGEX
  "/io/worker/(ImportWorker|ImportWorkerStandIn|WorkerSession|WorkerConfinement|PictureAnswers)\\.cpp$")
# The function is called from other folders too, so what it needs is kept where every folder sees it.
set_property(GLOBAL PROPERTY ZOLT_ASSIMP_BRIDGE
  "${zolt_worker_from_library}|${zolt_assimp_target}|${zolt_assimp_bridge_sources}")
function(zolt_add_assimp_bridge target)
  get_property(bridge GLOBAL PROPERTY ZOLT_ASSIMP_BRIDGE)
  string(REPLACE "|" ";" bridge "${bridge}")
  list(POP_FRONT bridge worker_from_library assimp_target)
  target_sources(${target} PRIVATE ${bridge})
  target_compile_definitions(${target} PRIVATE ZOLT_WORKER_FROM_LIBRARY="${worker_from_library}")
  target_link_libraries(${target} PRIVATE zolt ${assimp_target} pugixml::pugixml PkgConfig::ZOLT_STB)
endfunction()

# The test target exists only once this directory has been processed.
# The tests also learn the version the build found: the checks in front of Assimp copy its readers.
function(zolt_add_assimp_bridge_to_tests)
  if(TARGET zolt_tests)
    zolt_add_assimp_bridge(zolt_tests)
    target_compile_definitions(zolt_tests PRIVATE ZOLT_ASSIMP_FOUND_VERSION="${zolt_assimp_version}")
  endif()
endfunction()
cmake_language(DEFER CALL zolt_add_assimp_bridge_to_tests)
