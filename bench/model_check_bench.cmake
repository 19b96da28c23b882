# Compares the checks in front of Assimp with Assimp's own reader and the whole import. The checks are
# hidden in the library, so their sources are compiled into the program as well, as the tests do.
bench_link_assimp(model_check_bench)
find_package(pugixml CONFIG REQUIRED)
file(GLOB model_check_bench_bridge CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../libs/ZOLT/src/io/assimp/internal/*.cpp")
target_sources(model_check_bench PRIVATE ${model_check_bench_bridge})
target_link_libraries(model_check_bench PRIVATE pugixml::pugixml)
