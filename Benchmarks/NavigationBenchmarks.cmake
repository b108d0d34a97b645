# Path, nearest-polygon and ray queries on navigation meshes of growing size and carving a tile;
# DataBuilder's tile writer makes the tiles. Detour, when found, answers the same queries.
tevra_benchmark(NavigationBenchmarks DataBuilderLib TevraDetourPeer)
