# PLY, OBJ, COLLADA, STL, FBX and BVH are read and written through Assimp, linked privately: no Assimp
# type appears in an exported header.
find_package(assimp CONFIG QUIET)
if(TARGET assimp::assimp)
  set(zolt_assimp_target assimp::assimp)
else()
  pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
  set(zolt_assimp_target PkgConfig::ASSIMP)
endif()
# COLLADA files are parsed once more before Assimp reads them, by the XML parser Assimp itself uses.
find_package(pugixml CONFIG REQUIRED)
target_link_libraries(zolt PRIVATE ${zolt_assimp_target} pugixml::pugixml)

set(zolt_assimp_bridge_dir "${CMAKE_CURRENT_LIST_DIR}/../src/io/assimp")
# The import bridge is internal (hidden in the library); its tests feed it hand-built Assimp scenes, so
# its sources are compiled into the test program as well. The test target exists only once this
# directory has been processed.
function(zolt_add_assimp_bridge_to_tests)
  if(TARGET zolt_tests)
    target_sources(zolt_tests PRIVATE
      "${zolt_assimp_bridge_dir}/AssimpImporter.cpp"
      "${zolt_assimp_bridge_dir}/internal/AssimpInputChecks.cpp"
      "${zolt_assimp_bridge_dir}/internal/AssimpMaterials.cpp"
      "${zolt_assimp_bridge_dir}/internal/AssimpMeshes.cpp"
      "${zolt_assimp_bridge_dir}/internal/AssimpSkeletons.cpp"
      "${zolt_assimp_bridge_dir}/internal/AssimpVertexJoining.cpp"
      "${zolt_assimp_bridge_dir}/internal/BinaryPlyReader.cpp"
      "${zolt_assimp_bridge_dir}/internal/BvhCheck.cpp"
      "${zolt_assimp_bridge_dir}/internal/ColladaCheck.cpp"
      "${zolt_assimp_bridge_dir}/internal/ImportRecord.cpp"
      "${zolt_assimp_bridge_dir}/internal/MappedFile.cpp"
      "${zolt_assimp_bridge_dir}/internal/PlyCheck.cpp"
      "${zolt_assimp_bridge_dir}/internal/PlyHeader.cpp")
    target_link_libraries(zolt_tests PRIVATE ${zolt_assimp_target} pugixml::pugixml)
  endif()
endfunction()
cmake_language(DEFER CALL zolt_add_assimp_bridge_to_tests)
