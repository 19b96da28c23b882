# The import record is internal to the library: its writer and reader (and the room they fill), and the
# worker's pipe writer, are compiled in.
target_sources(import_record_bench PRIVATE "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/assimp/internal/ImportRecord.cpp"
                                           "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/assimp/internal/FreshMemory.cpp"
                                           "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/assimp/internal/WorkerFrames.cpp")
find_package(Threads REQUIRED)
target_link_libraries(import_record_bench PRIVATE Threads::Threads)
