# The import record is internal to the library: its writer and reader (and the room they fill), and the
# worker's pipe writer, are compiled in.
target_sources(import_record_bench PRIVATE "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/worker/ImportRecord.cpp"
                                           "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/internal/FreshMemory.cpp"
                                           "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/worker/Frame.cpp"
                                           "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/worker/PipeSink.cpp"
                                           "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/worker/PipeSource.cpp"
                                           "${CMAKE_SOURCE_DIR}/libs/ZOLT/src/io/worker/MemoryRecordSource.cpp")
find_package(Threads REQUIRED)
target_link_libraries(import_record_bench PRIVATE Threads::Threads)
