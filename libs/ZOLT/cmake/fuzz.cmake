# libFuzzer targets for the block file reader and for the model formats imported through Assimp, built with -DNEVO_FUZZ=ON and clang (configure with
# CXX=clang++ -DNEVO_SANITIZE=ON -DNEVO_FUZZ=ON). The libraries it calls are instrumented for coverage
# too, so the fuzzer sees the reader's branches, not only its own. scripts/fuzz-seeds.sh writes the seed
# corpora; scripts/test.sh runs a short bounded session of each target that has checks of ours in front of
# Assimp (BVH, PLY, COLLADA) and of the import record reader. The others serve to find Assimp's own faults.
option(NEVO_FUZZ "Build the fuzz targets and instrument the libraries for them (clang only)" OFF)
if(NEVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NEVO_FUZZ needs clang (CXX=clang++)")
  endif()
  foreach(instrumented utils geom zolt)
    target_compile_options(${instrumented} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(zolt_block_file_fuzzer "${CMAKE_CURRENT_LIST_DIR}/../fuzz/DataBlockImporterFuzzer.cpp")
  target_compile_options(zolt_block_file_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(zolt_block_file_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(zolt_block_file_fuzzer PRIVATE zolt)
  foreach(extension bvh ply dae obj stl fbx)
    set(target zolt_${extension}_import_fuzzer)
    add_executable(${target} "${CMAKE_CURRENT_LIST_DIR}/../fuzz/ModelImportFuzzer.cpp")
    target_compile_definitions(${target} PRIVATE ZOLT_FUZZ_EXTENSION="${extension}")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # The import runs in this process, through the worker's own path, so that coverage guides the fuzzer.
    zolt_add_assimp_bridge(${target})
  endforeach()
  # The import record reader, fed any bytes; it also writes its seeds from in-process imports, so it
  # compiles the internal import bridge in.
  file(GLOB zolt_record_fuzzer_bridge CONFIGURE_DEPENDS
    "${zolt_assimp_bridge_dir}/AssimpImporter.cpp" "${zolt_assimp_bridge_dir}/internal/*.cpp")
  add_executable(zolt_import_record_fuzzer "${CMAKE_CURRENT_LIST_DIR}/../fuzz/ImportRecordFuzzer.cpp"
    ${zolt_record_fuzzer_bridge})
  target_compile_options(zolt_import_record_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(zolt_import_record_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(zolt_import_record_fuzzer PRIVATE zolt ${zolt_assimp_target} pugixml::pugixml)
endif()
