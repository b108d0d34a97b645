#pragma once
// The shader property names the terrain module's renderers bind, interned at start-up by each
// source that would bind them: the quad-tree node renderer, the batched quad-tree node renderer,
// tree rendering (with the tree wind), the terrain and tree billboards, and the splat utilities.
// No terrain renderer is part of this build, so nothing reads the ids.
//
//   const TerrainPropertyNameTable* tables = GetTerrainPropertyNameTables(count);
//
// Interned by the static start-up walk; read on the main thread.
#include <cstddef>
#include <cstdint>

struct TerrainPropertyNameTable
{
    const char* source;
    const char* const* names;
    size_t count;
    int32_t* ids; // -1 until start-up
};

const TerrainPropertyNameTable* GetTerrainPropertyNameTables(size_t& count);
