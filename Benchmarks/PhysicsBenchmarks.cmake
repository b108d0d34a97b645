# The engine's physics against the same scene in Bullet itself, so Bullet is linked directly.
pkg_check_modules(BULLET_PEER REQUIRED IMPORTED_TARGET bullet)
tevra_benchmark(PhysicsBenchmarks PkgConfig::BULLET_PEER)
