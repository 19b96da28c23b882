# The bench calls the internal import bridge and the picture decoding directly, as the tests do; stb
# comes with them and writes its pictures. libstb is linked ahead of Assimp, as in the worker: Assimp's
# libdraco exports an older copy of stb that would otherwise decode the in-process cases.
zolt_add_assimp_bridge(picture_decode_bench)
# Uploads pictures as textures in a hidden window (under a display, or Xvfb on machines without one).
target_link_libraries(picture_decode_bench PRIVATE nevo_draw qor)
target_compile_definitions(picture_decode_bench PRIVATE NEVO_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets/")
