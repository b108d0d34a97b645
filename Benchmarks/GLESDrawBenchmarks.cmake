# The content's shaders are compiled for the draws (DataBuilder's shader compiler).
tevra_benchmark(GLESDrawBenchmarks DataBuilderLib)
target_compile_definitions(GLESDrawBenchmarks PRIVATE TEVRA_SHADERS_FOLDER="${PROJECT_SOURCE_DIR}/Content/Shaders")
