# Compares the importer with Assimp's own reader in the same run.
find_package(assimp CONFIG QUIET)
if(TARGET assimp::assimp)
  target_link_libraries(assimp_bench PRIVATE assimp::assimp)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ASSIMP_BENCH REQUIRED IMPORTED_TARGET assimp)
  target_link_libraries(assimp_bench PRIVATE PkgConfig::ASSIMP_BENCH)
endif()
