# A libFuzzer target for the block file reader, built when the compiler is clang (configure with
# CXX=clang++ -DNEVO_SANITIZE=ON). It is a tool for developers; the tests do not run it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(zolt_block_file_fuzzer "${CMAKE_CURRENT_LIST_DIR}/../fuzz/DataBlockImporterFuzzer.cpp")
  target_compile_options(zolt_block_file_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(zolt_block_file_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(zolt_block_file_fuzzer PRIVATE zolt)
endif()
