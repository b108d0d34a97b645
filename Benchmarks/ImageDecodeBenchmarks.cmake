# The images are written in memory by the libraries' own encoders (test support).
tevra_benchmark(ImageDecodeBenchmarks)
target_sources(ImageDecodeBenchmarks PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Testing/ImageEncoding.cpp)
