/*
 * Keeps a copy of recorded command bytes and overwrites the shader values marked in it before a
 * replay. The constructor filters the patch records, and the later steps rely on that filter
 * instead of testing bounds again. Values reach the bytes by one of two routes: WritePatchValues
 * followed by ReadPatchValues through the command stream, or PatchInPlace directly; both produce
 * them with ProduceDisplayListPatch. The blocks carry no sizes or record numbers of their own, so
 * writer and reader must walk kinds and patches in the same order.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/threaded/DisplayListContext.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/PropertySheetPair.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
// Bytes per element, indexed by kind: float 4, vector 16, matrix 64. Valid up to kGfxPatchMatrix;
// texture and buffer kinds would index past the end.
constexpr uint32_t kElementSize[3] = {4, 16, 64};

bool IsBuiltinName(int32_t name)
{
    // As unsigned, -1 becomes 0xFFFFFFFF and would pass the tag comparison, so it is excluded by
    // name.
    const uint32_t n = static_cast<uint32_t>(name);
    return n >= FastPropertyName::kBuiltinVectorTag && n != 0xFFFFFFFFu;
}

// The bytes one patch takes in the list and in a call's block of values.
uint64_t PatchBytes(GfxPatchKind kind, const GfxPatchRecord& patch)
{
    // Widened before multiplying, so a large element count cannot wrap at 32 bits. Three vectors
    // take 3 * 16 = 48 bytes.
    if (kind <= kGfxPatchMatrix)
        return uint64_t(patch.elementsDeclared) * kElementSize[kind];
    // One value per record, whatever elementsDeclared says; the constructor counts these kinds the
    // same way.
    return kind == kGfxPatchTexture ? sizeof(GfxTextureBinding) : sizeof(uint32_t);
}

// count elements of size bytes at offset of the sheet's values, when they are all there.
bool CopyFromSheet(const ShaderPropertySheet& sheet, uint64_t offset, uint64_t bytes, void* destination)
{
    // A range may end exactly at the last byte: offset 48 with 16 bytes fits a sheet of 64, offset
    // 52 does not. On failure the destination is left untouched.
    if (offset + bytes > sheet.GetValueByteCount())
        return false;
    // An empty read succeeds without passing pointers to memcpy, which needs valid ones even for
    // zero bytes.
    if (bytes > 0)
        memcpy(destination, sheet.GetValueBytes() + offset, bytes);
    return true;
}

// Floats, vectors and matrices: returns the elements written.
uint32_t ProduceValues(GfxPatchKind kind, const GfxPatchRecord& patch, const ShaderPropertySheet& properties,
                       const BuiltinShaderValues& builtins, uint8_t* destination)
{
    const uint32_t size = kElementSize[kind];
    const uint32_t declared = patch.elementsDeclared;
    if (IsBuiltinName(patch.nameIndex))
    {
        // Only what the device's table holds is read; anything past it counts as unwritten.
        const PropertySheetPair builtinsOnly(nullptr, nullptr, builtins);
        const PropertyLookup found =
            builtinsOnly.FindValues(patch.nameIndex, static_cast<ShaderPropertyKind>(kind));
        // A negative count is raised to 0 before the cast; as unsigned it would be huge and the
        // minimum would pick the declared count.
        const uint32_t count = std::min<uint32_t>(uint32_t(std::max(found.count, 0)), declared);
        memcpy(destination, found.values, uint64_t(count) * size);
        return count;
    }
    if (patch.source >= 0)
    {
        // The call's sheet is laid out like the one recorded; one that is not falls back to the
        // lookup by name rather than reading past its values.
        const uint32_t count = std::min<uint32_t>(patch.elementsHeld, declared);
        // With 2 vectors held and 4 declared, 32 bytes are copied and 2 is returned; the caller
        // fills the other two.
        if (CopyFromSheet(properties, uint64_t(patch.source), uint64_t(count) * size, destination))
            return count;
    }
    if (properties.GetPropertyCount() == 0)
        return 0;
    const int index = properties.FindPropertyIndex(patch.nameIndex, static_cast<ShaderPropertyKind>(kind));
    if (index < 0)
        return 0;
    const uint32_t count = std::min<uint32_t>(uint32_t(properties.GetArraySize(index)), declared);
    // All or nothing: if the clipped array does not lie wholly inside the sheet, 0 is returned and
    // the caller fills the whole patch with defaults.
    return CopyFromSheet(properties, properties.GetOffset(index), uint64_t(count) * size, destination) ? count : 0;
}

// Unlike values and buffers, a texture that is not built in is read from its recorded offset
// alone, with no search by name; without a usable offset the binding is all zeros.
GfxTextureBinding ProduceTexture(const GfxPatchRecord& patch, const ShaderPropertySheet& properties,
                                 const BuiltinShaderValues& builtins)
{
    ShaderTextureValue texture;
    if (IsBuiltinName(patch.nameIndex))
        texture = PropertySheetPair(nullptr, nullptr, builtins).FindTexture(patch.nameIndex, 1).texture;
    else if (patch.source < 0 || !CopyFromSheet(properties, uint64_t(patch.source), sizeof(texture), &texture))
        return GfxTextureBinding{0, 0, 0, 0};
    // The sheet supplies the texture, while the texture and sampler slots come from the record,
    // fixed when the list was recorded.
    return MakeTextureBinding(texture, patch.textureIndex, patch.samplerIndex, texture.multisampled != 0,
                              texture.dimension);
}

uint32_t ProduceBuffer(const GfxPatchRecord& patch, const ShaderPropertySheet& properties)
{
    uint32_t handle = 0;
    // A failed copy leaves handle at 0 and falls through to the search by name, so a sheet with a
    // different layout can still supply the buffer.
    if (patch.source >= 0 && CopyFromSheet(properties, uint64_t(patch.source), sizeof(handle), &handle))
        return handle;
    if (properties.GetPropertyCount() == 0)
        return 0;
    const int index = properties.FindPropertyIndex(patch.nameIndex, kShaderPropBuffer);
    if (index < 0 || !CopyFromSheet(properties, properties.GetOffset(index), sizeof(handle), &handle))
        return 0;
    return handle;
}
} // namespace

void ProduceDisplayListPatch(GfxPatchKind kind, const GfxPatchRecord& patch, const ShaderPropertySheet& properties,
                             const BuiltinShaderValues& builtins, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    switch (kind)
    {
        case kGfxPatchFloat:
        case kGfxPatchVector:
        case kGfxPatchMatrix:
        {
            const uint32_t size = kElementSize[kind];
            // The result is at most elementsDeclared, since both sources clip to it; the
            // subtraction and the loop below depend on that.
            const uint32_t written = ProduceValues(kind, patch, properties, builtins, out);
            if (kind != kGfxPatchMatrix)
            {
                // With 1 of 3 vectors written, bytes 16 to 47 are cleared. Without this, the
                // values of the previous replay would remain there.
                memset(out + uint64_t(written) * size, 0, uint64_t(patch.elementsDeclared - written) * size);
                break;
            }
            // Missing matrices become identity rather than zero, which would collapse whatever is
            // transformed by them.
            Matrix4x4f identity;
            identity.SetIdentity();
            for (uint32_t e = written; e < patch.elementsDeclared; ++e)
                memcpy(out + uint64_t(e) * size, identity.GetPtr(), size);
            break;
        }
        case kGfxPatchTexture:
        {
            const GfxTextureBinding binding = ProduceTexture(patch, properties, builtins);
            // Copied as bytes because the destination is a plain byte position in the list or
            // stream, not a typed object.
            memcpy(out, &binding, sizeof(binding));
            break;
        }
        case kGfxPatchBuffer:
        {
            const uint32_t handle = ProduceBuffer(patch, properties);
            memcpy(out, &handle, sizeof(handle));
            break;
        }
        default: break;
    }
}

ThreadedDisplayList::ThreadedDisplayList(MemLabelId label, const void* data, size_t size,
                                         const DisplayListContext& context, GfxDeviceClient& client)
    : GfxDisplayList(label),
      m_Data(kMemDynamicArray),
      m_HasSetShaders(context.hasSetShaders),
      m_ShaderStageActive(context.shaderStageActive),
      m_StencilRefBits(context.stencilRefBits),
      m_Client(&client)
{
    // Left uninitialized because the copy below fills the whole array.
    m_Data.resize_uninitialized(size);
    if (size > 0)
        memcpy(m_Data.data(), data, size);
    for (int k = 0; k < kGfxPatchKindCount; ++k)
    {
        const GfxPatchKind kind = static_cast<GfxPatchKind>(k);
        const dynamic_array<GfxPatchRecord>& source = context.patches.patches[k];
        m_Patches[k].reserve(source.size());
        for (const GfxPatchRecord& patch : source)
        {
            // Every patch is written in place at each replay: one that does not lie inside the
            // recorded bytes would write past them.
            if (patch.position > size || PatchBytes(kind, patch) > size - patch.position)
            {
                // A 16-byte patch at position 90 of 100 bytes ends up here, as 10 bytes remain.
                // Testing the position first keeps the subtraction from wrapping below zero.
                TEVRA_LOG_ERROR("Display list patch at %llu (%llu bytes) lies outside the %zu recorded bytes; dropped",
                                (unsigned long long)patch.position, (unsigned long long)PatchBytes(kind, patch),
                                size);
                continue;
            }
            m_Patches[k].push_back(patch);
            // Counted for kept patches alone, so that GetPatchBlockSize equals the sum of
            // PatchBytes over m_Patches. If a dropped patch were counted, the block would be
            // larger than what is produced for it.
            m_Totals[k] += kind <= kGfxPatchMatrix ? patch.elementsDeclared : 1u;
        }
    }
}

ThreadedDisplayList::~ThreadedDisplayList() = default;

void ThreadedDisplayList::Call(const ShaderPropertySheet& properties)
{
    // The client is held by plain pointer and not owned, so it has to outlive the calls made on
    // this list.
    m_Client->CallDisplayList(*this, properties);
}

uint64_t ThreadedDisplayList::GetPatchBlockSize(GfxPatchKind kind) const
{
    // Vector patches of 3 and 1 elements give a total of 4 and a block of 64 bytes.
    if (kind <= kGfxPatchMatrix)
        return m_Totals[kind] * kElementSize[kind];
    return m_Totals[kind] * (kind == kGfxPatchTexture ? sizeof(GfxTextureBinding) : sizeof(uint32_t));
}

void ThreadedDisplayList::ProducePatches(GfxPatchKind kind, uint8_t* destination,
                                         const ShaderPropertySheet& properties,
                                         const BuiltinShaderValues& builtins) const
{
    for (const GfxPatchRecord& patch : m_Patches[kind])
    {
        ProduceDisplayListPatch(kind, patch, properties, builtins, destination);
        // Advances by the declared size even when the source filled fewer elements, which keeps
        // the next value where ReadPatchValues expects it.
        destination += PatchBytes(kind, patch);
    }
}

void ThreadedDisplayList::WritePatchValues(GfxCommandWriter& out, const ShaderPropertySheet& properties,
                                           const BuiltinShaderValues& builtins) const
{
    for (int k = 0; k < kGfxPatchKindCount; ++k)
    {
        const GfxPatchKind kind = static_cast<GfxPatchKind>(k);
        // A kind without patches reserves nothing; the reader skips it by the same test, so the
        // two stay in step.
        const uint64_t block = GetPatchBlockSize(kind);
        if (block == 0)
            continue;
        if (void* p = out.Reserve(uint32_t(block), 4))
            ProducePatches(kind, static_cast<uint8_t*>(p), properties, builtins);
    }
}

void ThreadedDisplayList::ReadPatchValues(GfxCommandReader& in)
{
    for (int k = 0; k < kGfxPatchKindCount; ++k)
    {
        const GfxPatchKind kind = static_cast<GfxPatchKind>(k);
        const uint64_t block = GetPatchBlockSize(kind);
        if (block == 0)
            continue;
        // Size and alignment must match the Reserve in WritePatchValues, or this block and those
        // after it would be read from the wrong place.
        const uint8_t* values = static_cast<const uint8_t*>(in.Reserve(uint32_t(block), 4));
        // Without a block, this kind keeps the bytes of the previous replay.
        if (values == nullptr)
            continue;
        for (const GfxPatchRecord& patch : m_Patches[kind])
        {
            const uint64_t bytes = PatchBytes(kind, patch);
            // No bounds test is needed: the constructor kept only patches that lie inside m_Data.
            memcpy(m_Data.data() + patch.position, values, bytes);
            values += bytes;
        }
    }
}

void ThreadedDisplayList::PatchInPlace(const ShaderPropertySheet& properties, const BuiltinShaderValues& builtins)
{
    // Each value goes to its own recorded position, so no block layout is involved. The bytes
    // GetData hands out change here, so they must not be replayed at the same time.
    for (int k = 0; k < kGfxPatchKindCount; ++k)
        for (const GfxPatchRecord& patch : m_Patches[k])
            ProduceDisplayListPatch(static_cast<GfxPatchKind>(k), patch, properties, builtins,
                                    m_Data.data() + patch.position);
}
