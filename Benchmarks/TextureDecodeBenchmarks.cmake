find_package(astcenc REQUIRED)
tevra_benchmark(TextureDecodeBenchmarks astcenc::astcenc)
