# Crowd updates of growing size on a navigation mesh from DataBuilder's tile writer.
tevra_benchmark(CrowdBenchmarks DataBuilderLib)
