# Path queries on navigation meshes of growing size; DataBuilder's tile writer makes the tiles.
tevra_benchmark(NavigationBenchmarks DataBuilderLib)
