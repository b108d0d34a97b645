# Loading a scene of 1e4 game objects with transforms through the scene manager, from a loose
# file and from an archive, synchronously and asynchronously; DataBuilder writes the scene.
tevra_benchmark(SceneLoadBenchmarks DataBuilderLib)
