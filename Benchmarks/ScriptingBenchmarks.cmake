# Lua 5.4 is the peer of script invocation: linked into this benchmark only.
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
tevra_benchmark(ScriptingBenchmarks PkgConfig::LUA54)
