# Crowd updates of growing size on a navigation mesh from DataBuilder's tile writer; dtCrowd, when
# Detour is found, runs the same agents (its own file: its names clash with the engine's crowd).
tevra_benchmark(CrowdBenchmarks DataBuilderLib TevraDetourPeer)
target_sources(CrowdBenchmarks PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/DetourCrowdPeer.cpp)
