# The plane fit is compared with Eigen's symmetric eigen-solver on the covariance.
find_package(Eigen3 REQUIRED NO_MODULE)
target_link_libraries(geom_bench PRIVATE Eigen3::Eigen)
