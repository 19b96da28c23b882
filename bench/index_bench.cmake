# The peers of the spatial-index benchmark: nanoflann and the PCL k-d tree and octree.
find_package(PCL REQUIRED COMPONENTS common kdtree octree search)
find_package(nanoflann REQUIRED)
target_include_directories(${name} PRIVATE ${PCL_INCLUDE_DIRS})
target_link_libraries(${name} PRIVATE ${PCL_LIBRARIES} nanoflann::nanoflann)
