# The particle shader is compiled for the draws (DataBuilder's shader compiler).
tevra_benchmark(ParticleRenderBenchmarks DataBuilderLib)
target_compile_definitions(ParticleRenderBenchmarks PRIVATE TEVRA_SHADERS_FOLDER="${PROJECT_SOURCE_DIR}/Content/Shaders")
