# The bench calls the internal import bridge and the picture decoding directly, as the tests do; stb
# comes with them and writes its pictures.
zolt_add_assimp_bridge(picture_decode_bench)
