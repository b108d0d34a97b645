#pragma once
// The threaded client's display list: a copy of the recorded command bytes (ending with the
// end-of-list command) and the patch records saying which of those bytes hold shader property
// values. Each call produces fresh values for the patches from the call's property sheet: the
// client writes them into the command stream after the call command and the render thread
// copies them into the list's bytes just before replaying them; without a render thread they
// are produced straight into the bytes and the list is replayed at once.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

struct BuiltinShaderValues;
struct DisplayListContext;
class GfxCommandReader;
class GfxCommandWriter;
class GfxDeviceClient;

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // Copies size bytes of recorded commands and the context's patch records, shader flags and
    // stencil reference bits. Patch records that point outside the bytes are dropped (logged).
    ThreadedDisplayList(MemLabelId label, const void* data, size_t size, const DisplayListContext& context,
                        GfxDeviceClient& client);
    ~ThreadedDisplayList() override;

    void Call(const ShaderPropertySheet& properties) override;

    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }
    size_t GetPatchCount(GfxPatchKind kind) const { return m_Patches[kind].size(); }
    const GfxPatchRecord& GetPatch(GfxPatchKind kind, size_t index) const { return m_Patches[kind][index]; }
    // The bytes of one kind's block of patch values in a call command.
    uint64_t GetPatchBlockSize(GfxPatchKind kind) const;
    bool HasSetShaders() const { return m_HasSetShaders; }
    uint32_t GetShaderStageActive() const { return m_ShaderStageActive; }
    uint32_t GetStencilRefBits() const { return m_StencilRefBits; }

    // The values of every patch, kind by kind, each kind's block reserved whole in the stream.
    void WritePatchValues(GfxCommandWriter& out, const ShaderPropertySheet& properties,
                          const BuiltinShaderValues& builtins) const;
    // The render thread's side: the blocks WritePatchValues wrote, copied to their places.
    void ReadPatchValues(GfxCommandReader& in);
    // The values produced straight into the list's bytes.
    void PatchInPlace(const ShaderPropertySheet& properties, const BuiltinShaderValues& builtins);

private:
    // One kind's values, back to back from destination.
    void ProducePatches(GfxPatchKind kind, uint8_t* destination, const ShaderPropertySheet& properties,
                        const BuiltinShaderValues& builtins) const;

    dynamic_array<uint8_t> m_Data;
    dynamic_array<GfxPatchRecord> m_Patches[kGfxPatchKindCount];
    // Elements to patch per kind: declared counts for values, one per texture or buffer.
    uint64_t m_Totals[kGfxPatchKindCount] = {};
    bool m_HasSetShaders = false;
    uint32_t m_ShaderStageActive = 0;
    uint32_t m_StencilRefBits = 0;
    // The client that recorded the list: the device its calls go through.
    GfxDeviceClient* m_Client;
};

// Produces one patch's value at destination (exposed for tests of the production rules): the
// built-in value for a built-in name, else the call's sheet's value at the recorded offset or,
// without one, found by name; elements the source does not fill are zero (floats, vectors),
// identity (matrices), an empty binding (textures) or 0 (buffers).
void ProduceDisplayListPatch(GfxPatchKind kind, const GfxPatchRecord& patch, const ShaderPropertySheet& properties,
                             const BuiltinShaderValues& builtins, void* destination);
