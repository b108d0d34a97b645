find_package(absl REQUIRED)
tevra_benchmark(ContainerBenchmarks absl::flat_hash_map)
