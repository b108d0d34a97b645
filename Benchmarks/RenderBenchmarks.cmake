# The content's lit shader is compiled for the frame and its models read (DataBuilder's
# shader compiler and glTF reader).
tevra_benchmark(RenderBenchmarks DataBuilderLib)
target_compile_definitions(RenderBenchmarks PRIVATE TEVRA_SHADERS_FOLDER="${PROJECT_SOURCE_DIR}/Content/Shaders"
  TEVRA_CONTENT_FOLDER="${PROJECT_SOURCE_DIR}/Content")
# The forward-loop scene builds its shaders with the tests' linked-pass helper.
target_sources(RenderBenchmarks PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Testing/LinkedPassShaderGLES.cpp)
# The ground picture is loaded beside it (the texture classes cannot share a source with the
# OpenGL ES device's headers).
target_sources(RenderBenchmarks PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/BattleGroundTextureBench.cpp)
# The drawn match runs the player on a bundle DataBuilder writes, as the run command does.
target_compile_definitions(RenderBenchmarks PRIVATE TEVRA_PLAYER_PATH="$<TARGET_FILE:TevraPlayer>"
  TEVRA_DATABUILDER_PATH="$<TARGET_FILE:DataBuilder>")
add_dependencies(RenderBenchmarks TevraPlayer DataBuilder)
