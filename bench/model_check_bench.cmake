# Compares the checks in front of Assimp with Assimp's own reader and the whole import. The checks are
# hidden in the library, so their objects are linked into the program as well, as the tests do.
zolt_add_assimp_bridge(model_check_bench)
