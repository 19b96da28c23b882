# Compares the importer with Assimp's own reader on the same file.
find_package(assimp CONFIG QUIET)
if(TARGET assimp::assimp)
  target_link_libraries(import_parts_bench PRIVATE assimp::assimp)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ASSIMP_IMPORT_PARTS_BENCH REQUIRED IMPORTED_TARGET assimp)
  target_link_libraries(import_parts_bench PRIVATE PkgConfig::ASSIMP_IMPORT_PARTS_BENCH)
endif()
