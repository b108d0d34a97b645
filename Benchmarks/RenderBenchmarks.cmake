# The content's lit shader is compiled for the frame and its models read (DataBuilder's
# shader compiler and glTF reader).
tevra_benchmark(RenderBenchmarks DataBuilderLib)
target_compile_definitions(RenderBenchmarks PRIVATE TEVRA_SHADERS_FOLDER="${PROJECT_SOURCE_DIR}/Content/Shaders")
# The forward-loop scene builds its shaders with the tests' linked-pass helper.
target_sources(RenderBenchmarks PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Testing/LinkedPassShaderGLES.cpp)
# The ground picture is loaded beside it (the texture classes cannot share a source with the
# OpenGL ES device's headers).
target_sources(RenderBenchmarks PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/BattleGroundTextureBench.cpp)
# The drawn match runs the player on the sample bundle, which the battle frame's built-in
# resources come from too (and the models, from its content folder, TEVRA_CONTENT_FOLDER).
tevra_benchmark_sample_bundle(RenderBenchmarks)
target_compile_definitions(RenderBenchmarks PRIVATE TEVRA_PLAYER_PATH="$<TARGET_FILE:TevraPlayer>")
add_dependencies(RenderBenchmarks TevraPlayer)
