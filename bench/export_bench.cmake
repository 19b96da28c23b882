# Compares the exporter with Assimp's own exporter in the same run.
bench_link_assimp(export_bench)
