# The content's coloured shader is compiled for the frame (DataBuilder's shader compiler).
tevra_benchmark(RenderLoopBenchmarks DataBuilderLib)
target_compile_definitions(RenderLoopBenchmarks PRIVATE TEVRA_SHADERS_FOLDER="${PROJECT_SOURCE_DIR}/Content/Shaders")
# The forward-loop scene builds its shaders with the tests' linked-pass helper.
target_sources(RenderLoopBenchmarks PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Testing/LinkedPassShaderGLES.cpp)
# The GL calls of the box frames are counted with the tests' GL call recorder.
target_sources(RenderLoopBenchmarks PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/GfxDevice/opengles/Tests/GLCallRecorder.cpp)
# The engine's graphics start with the sample bundle's built-in resources.
tevra_benchmark_sample_bundle(RenderLoopBenchmarks)
