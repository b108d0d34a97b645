# Path queries on navigation meshes of growing size and carving a tile; DataBuilder's tile writer
# makes the tiles.
tevra_benchmark(NavigationBenchmarks DataBuilderLib TevraDetourPeer)
