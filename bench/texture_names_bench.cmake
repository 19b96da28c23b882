# The bench imports through the test stand-in for the model reader, which answers with the texture names
# its model file lists; it links the bridge's objects and chooses that worker itself.
zolt_link_assimp_bridge(texture_names_bench)
if(TARGET zolt_import_worker_standin)
  add_dependencies(texture_names_bench zolt_import_worker_standin)
endif()
