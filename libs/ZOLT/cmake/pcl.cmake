# The point-cloud-library conversions use its cloud and point types through their headers only; they are
# a system include directory so the library's own warnings stay out of our build. They stay private: a
# host that includes io/PclConversions.h brings the point-cloud library's headers itself (see there).
if(NOT ZOLT_PCL_CONVERSIONS)
  message(STATUS "zolt: without the conversions to the point-cloud library's clouds (its development "
    "package, libpcl-dev, is not installed)")
  return()
endif()
find_package(Eigen3 REQUIRED NO_MODULE)
target_include_directories(zolt SYSTEM PRIVATE "${ZOLT_PCL_HEADER_DIR}")
target_link_libraries(zolt PRIVATE Eigen3::Eigen Boost::headers)

# The test target exists only once this directory has been processed.
function(zolt_add_pcl_headers_to_tests)
  if(TARGET zolt_tests)
    target_include_directories(zolt_tests SYSTEM PRIVATE "${ZOLT_PCL_HEADER_DIR}")
    target_link_libraries(zolt_tests PRIVATE Eigen3::Eigen Boost::headers)
  endif()
endfunction()
cmake_language(DEFER CALL zolt_add_pcl_headers_to_tests)
