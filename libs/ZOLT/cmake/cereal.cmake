# The scale-preserving transform files are read and written with cereal's JSON archives (header-only).
find_package(cereal REQUIRED)
target_link_libraries(zolt PUBLIC cereal::cereal)
