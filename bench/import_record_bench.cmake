# The import record is internal to the library: its writer and reader with the pictures, meshes, skeletons
# and actions it holds (and the room they fill), and the worker's pipe writer, are taken in from the objects the
# library is built from.
target_sources(import_record_bench PRIVATE
  "$<FILTER:$<TARGET_OBJECTS:zolt_assimp_bridge>,INCLUDE,/(AnswerBudget|ImportRecord|HeldMeshes|HeldPictures|ImportedSkeleton|ImportedAction|PictureRecord|Frame|PipeSink|PipeSource)\\.cpp\\.o$>"
  "$<FILTER:$<TARGET_OBJECTS:zolt_picture_decoding>,INCLUDE,/FreshMemory\\.cpp\\.o$>")
find_package(Threads REQUIRED)
target_link_libraries(import_record_bench PRIVATE Threads::Threads)
