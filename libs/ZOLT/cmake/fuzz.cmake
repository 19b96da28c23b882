# libFuzzer targets for the block file reader, for the model formats imported through Assimp and for the
# picture decoding, built with -DNEVO_FUZZ=ON and clang (configure with
# CXX=clang++ -DNEVO_SANITIZE=ON -DNEVO_FUZZ=ON). The libraries it calls are instrumented for coverage
# too, so the fuzzer sees the reader's branches, not only its own. scripts/fuzz-seeds.sh writes the seed
# corpora; scripts/test.sh runs a short bounded session of each target that has checks of ours in front of
# Assimp (BVH, PLY, COLLADA) and of the import record reader. The others serve to find Assimp's own faults.
option(NEVO_FUZZ "Build the fuzz targets and instrument the libraries for them (clang only)" OFF)
if(NEVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NEVO_FUZZ needs clang (CXX=clang++)")
  endif()
  foreach(instrumented utils geom zolt zolt_assimp_bridge zolt_picture_decoding)
    target_compile_options(${instrumented} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(zolt_block_file_fuzzer "${CMAKE_CURRENT_LIST_DIR}/../fuzz/DataBlockImporterFuzzer.cpp")
  target_compile_options(zolt_block_file_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(zolt_block_file_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(zolt_block_file_fuzzer PRIVATE zolt)
  # A fuzz target that imports in this process, through the worker's own path, so that coverage guides
  # the fuzzer; the import record fuzzer also writes its seeds from such imports.
  function(zolt_add_import_fuzzer target source)
    add_executable(${target} "${source}")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    zolt_add_assimp_bridge(${target})
  endfunction()
  foreach(extension bvh ply dae obj stl fbx)
    zolt_add_import_fuzzer(zolt_${extension}_import_fuzzer "${CMAKE_CURRENT_LIST_DIR}/../fuzz/ModelImportFuzzer.cpp")
    target_compile_definitions(zolt_${extension}_import_fuzzer PRIVATE ZOLT_FUZZ_EXTENSION="${extension}")
  endforeach()
  zolt_add_import_fuzzer(zolt_import_record_fuzzer "${CMAKE_CURRENT_LIST_DIR}/../fuzz/ImportRecordFuzzer.cpp")
  # The picture decoding, linked in as in every program that decodes pictures.
  add_executable(zolt_picture_fuzzer "${CMAKE_CURRENT_LIST_DIR}/../fuzz/PictureDecodingFuzzer.cpp")
  target_compile_options(zolt_picture_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(zolt_picture_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(zolt_picture_fuzzer PRIVATE PkgConfig::ZOLT_STB zolt_picture_decoding)
endif()
