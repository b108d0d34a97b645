# Loading serialized files through the engine, cold and warm, against pread of the same bytes;
# DataBuilder writes the files.
tevra_benchmark(LoadBenchmarks DataBuilderLib)
