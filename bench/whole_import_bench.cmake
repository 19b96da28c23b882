# Reads the files with Assimp itself beside the import, each in a process of its own.
bench_link_assimp(whole_import_bench)
