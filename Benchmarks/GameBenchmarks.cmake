# The demo battle of the sample bundle run by the player's own shell on the virtual clock: game
# seconds simulated per wall-clock second. DataBuilder writes the bundle before the engine starts.
add_executable(GameBenchmarks ${CMAKE_CURRENT_SOURCE_DIR}/GameBenchmarks.cpp)
target_link_libraries(GameBenchmarks PRIVATE TevraShell TevraEngine TevraScriptApi TevraGame benchmark::benchmark)
foreach(_lib IN LISTS TEVRA_ENGINE_LIBRARIES)
  set_property(TARGET GameBenchmarks PROPERTY LINK_LIBRARY_OVERRIDE_${_lib} WHOLE_ARCHIVE)
endforeach()
target_compile_definitions(GameBenchmarks PRIVATE TEVRA_DATABUILDER_PATH="$<TARGET_FILE:DataBuilder>")
add_dependencies(GameBenchmarks DataBuilder)
tevra_target_defaults(GameBenchmarks)
