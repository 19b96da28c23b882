# The bench reads answers as the host side of the import does, so it links the bridge's objects as the
# tests do.
zolt_add_assimp_bridge(import_answer_bench)
