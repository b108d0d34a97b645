find_package(absl REQUIRED)
tevra_benchmark(MetalBenchmarks absl::flat_hash_map)
