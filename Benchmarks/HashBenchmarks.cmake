pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
tevra_benchmark(HashBenchmarks PkgConfig::XXHASH)
