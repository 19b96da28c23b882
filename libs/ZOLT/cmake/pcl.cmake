# The point-cloud-library conversions use its cloud and point types through their headers only; they are
# a system include directory so the library's own warnings stay out of our build. They stay private: a
# host that includes io/PclConversions.h brings the point-cloud library's headers itself (see there).
find_path(PCL_HEADER_DIR pcl/point_types.h PATH_SUFFIXES pcl-1.13 pcl-1.12 pcl-1.11 REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
find_package(Boost REQUIRED)
target_include_directories(zolt SYSTEM PRIVATE "${PCL_HEADER_DIR}")
target_link_libraries(zolt PRIVATE Eigen3::Eigen Boost::headers)

# The test target exists only once this directory has been processed.
function(zolt_add_pcl_headers_to_tests)
  if(TARGET zolt_tests)
    target_include_directories(zolt_tests SYSTEM PRIVATE "${PCL_HEADER_DIR}")
    target_link_libraries(zolt_tests PRIVATE Eigen3::Eigen Boost::headers)
  endif()
endfunction()
cmake_language(DEFER CALL zolt_add_pcl_headers_to_tests)
