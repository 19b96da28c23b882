# Reports the OpenMP thread count the colour maps ran with.
find_package(OpenMP REQUIRED)
target_link_libraries(anim_bench PRIVATE OpenMP::OpenMP_CXX)
