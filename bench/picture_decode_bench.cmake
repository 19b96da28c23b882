# The bench calls the internal import bridge and the picture decoding directly, as the tests do; stb
# comes with them and writes its pictures. libstb is linked first, as in the worker: Assimp's libdraco
# exports an older copy of stb that would otherwise decode the in-process cases.
zolt_add_assimp_bridge(picture_decode_bench)
get_target_property(picture_bench_links picture_decode_bench LINK_LIBRARIES)
set_target_properties(picture_decode_bench PROPERTIES LINK_LIBRARIES "PkgConfig::ZOLT_STB;${picture_bench_links}")
