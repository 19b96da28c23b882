# The bench calls the internal import bridge directly (in-process beside the worker), so it links its
# objects as the tests do.
zolt_add_assimp_bridge(import_worker_bench)
