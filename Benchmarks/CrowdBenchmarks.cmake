# Crowd updates of growing size on a navigation mesh from DataBuilder's tile writer.
tevra_benchmark(CrowdBenchmarks DataBuilderLib TevraDetourPeer)
target_sources(CrowdBenchmarks PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/DetourCrowdPeer.cpp)
