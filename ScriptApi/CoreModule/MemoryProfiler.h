#pragma once
// TevraEngine.Profiling.Memory.Experimental.MemoryProfiler: what scripts add to a memory
// snapshot. The engine calls PrepareMetadata when it takes a snapshot (the script handler fills
// two texts and an optional screenshot, packed into bytes of a fixed layout) and
// FinalizeSnapshot when the snapshot is written (the finished handler is told once).
//
// Metadata layout, integers 32-bit little-endian, texts as UTF-16 units low byte first:
//   content length, content, platform length, platform,
//   [screenshot data length, screenshot data, width, height,] texture format (0 without one)
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace TevraEngine::Profiling::Memory::Experimental
{
struct SnapshotMetadata : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::String> content;
    osk::Ref<osk::String> platform;
    osk::Ref<Texture2D> screenshot;

    static SnapshotMetadata* New();
};

struct MemoryProfiler : osk::Object
{
    OSK_CLASS(osk::Object);

    static osk::Delegate* SnapshotFinishedHandler; // Action<string, bool>
    static osk::Delegate* MetadataRequestHandler;  // Action<SnapshotMetadata>

    // Called by the engine.
    static osk::Array* PrepareMetadata();
    static void FinalizeSnapshot(osk::String* path, bool result);

    static int32_t WriteInt32LittleEndian(osk::Array* array, int32_t offset, int32_t value);
    static int32_t WriteUtf16Chars(osk::Array* array, int32_t offset, osk::String* text);
};
} // namespace TevraEngine::Profiling::Memory::Experimental
