# Ray casts against a field of boxes: through the script classes, the engine's query object, and
# Bullet's own world query (linked directly for the comparison).
pkg_check_modules(BULLET_FOR_BENCHMARKS REQUIRED IMPORTED_TARGET bullet)
tevra_benchmark(PhysicsQueryBenchmarks TevraScriptApi PkgConfig::BULLET_FOR_BENCHMARKS)
