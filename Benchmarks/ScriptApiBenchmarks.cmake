# The engine's script classes: the binding frame's cost once its slots are filled.
tevra_benchmark(ScriptApiBenchmarks TevraScriptApi)
