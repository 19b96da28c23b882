# The point-cloud-library conversions use its cloud and point types through their headers only; they are
# a system include directory so the library's own warnings stay out of our build.
find_path(PCL_HEADER_DIR pcl/point_types.h PATH_SUFFIXES pcl-1.13 pcl-1.12 pcl-1.11 REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
find_package(Boost REQUIRED)
target_include_directories(zolt SYSTEM PUBLIC "${PCL_HEADER_DIR}")
target_link_libraries(zolt PUBLIC Eigen3::Eigen Boost::headers)
