# Compares the importer with Assimp's own reader on the same file.
bench_link_assimp(import_parts_bench)
