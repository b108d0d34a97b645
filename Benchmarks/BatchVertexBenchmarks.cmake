find_package(glm REQUIRED)
tevra_benchmark(BatchVertexBenchmarks glm::glm)
