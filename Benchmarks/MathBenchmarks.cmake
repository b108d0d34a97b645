find_package(glm REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
tevra_benchmark(MathBenchmarks glm::glm Eigen3::Eigen)
