# The particle shader is compiled for the draws (DataBuilder's shader compiler).
tevra_benchmark(ParticleRenderBenchmarks DataBuilderLib)
target_compile_definitions(ParticleRenderBenchmarks PRIVATE TEVRA_SHADERS_FOLDER="${PROJECT_SOURCE_DIR}/Content/Shaders")
# The engine's graphics start with the sample bundle's built-in resources.
tevra_benchmark_sample_bundle(ParticleRenderBenchmarks)
