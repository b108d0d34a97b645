# Archive reads through the engine (reader, block cache, archive file system) against the bare
# LZ4 and raw LZMA decoders on the same blocks; DataBuilder writes the archives.
tevra_benchmark(ArchiveBenchmarks DataBuilderLib)
