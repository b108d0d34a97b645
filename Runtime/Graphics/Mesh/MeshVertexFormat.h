#pragma once
// One object per distinct vertex layout, handing out the device's vertex declarations for the
// channels a shader reads. Channels the layout lacks are bound to the device's default vertex
// stream (or, for texture coordinates, to a lower set the layout has), so any mesh can be drawn
// with any shader.
//
//   MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
//   VertexDeclaration* declaration = format->GetVertexDeclaration(device, shaderChannels, nullptr);
//   if (NeedsDefaultVertexStream(shaderChannels, format->GetAvailableChannels()))
//       ... bind GetDefaultVertexBuffer(0, n) as stream format->GetStreamCount()
//
// Main thread (or the render thread) only: no locks.
#include <cstdint>
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

class GfxBuffer;
class GfxDevice;
struct DrawBuffersRange;

class MeshVertexFormat
{
public:
    explicit MeshVertexFormat(const VertexChannelsInfo& layout);

    // The declaration for a shader reading the requested channels. With an extra format (a
    // second set of vertex streams drawn after this one's) it is built on every call.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, ShaderChannelMask requested,
                                            const MeshVertexFormat* extra);

    const VertexChannelsInfo& GetLayout() const { return m_Layout; }
    ShaderChannelMask GetAvailableChannels() const { return m_AvailableChannels; }
    int GetStreamCount() const { return m_StreamCount; }

    // Forgets the cached declarations (they belong to the device that made them).
    void ClearDeclarations();

    // The cache slot of a request (exposed for tests: requests of one class share a slot).
    int GetCacheIndex(ShaderChannelMask requested) const;
    // The layout a declaration binds for the mask, the extra format's streams after this one's.
    VertexChannelsInfo BuildLayout(ShaderChannelMask mask, const MeshVertexFormat* extra) const;

private:
    static constexpr int kCacheSize = 16;
    VertexChannelsInfo m_Layout;
    VertexDeclaration* m_Declarations[kCacheSize] = {};
    ShaderChannelMask m_AvailableChannels = 0;
    uint8_t m_StreamCount = 0;
};

class MeshVertexFormatManager
{
public:
    explicit MeshVertexFormatManager(MemLabelId label);
    ~MeshVertexFormatManager();
    // The shared format of the layout, made on first ask; formats live until shutdown.
    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelsInfo& layout);
    // Every format forgets its declarations: the device that made them is going away.
    void ClearDeclarations();

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const;
    };
    typedef std::pair<const VertexChannelsInfo, MeshVertexFormat*> Entry;
    std::map<VertexChannelsInfo, MeshVertexFormat*, LayoutLess, stl_allocator<Entry, kMemGeometryId>> m_Formats;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();

// A format for a fixed channel set (interleaved in stream 0 in the default formats) or a fixed
// layout, registered during static initialisation and resolved once the device exists.
class PredefinedMeshVertexFormat
{
public:
    explicit PredefinedMeshVertexFormat(ShaderChannelMask mask);
    explicit PredefinedMeshVertexFormat(const VertexChannelsInfo& layout);
    // Null before the graphics start-up and after its shutdown.
    MeshVertexFormat* GetFormat() const { return m_Format; }

private:
    friend void ResolvePredefinedMeshVertexFormats();
    friend void ClearPredefinedMeshVertexFormats();
    bool m_ExplicitLayout = false;
    ShaderChannelMask m_Mask = 0;
    MeshVertexFormat* m_Format = nullptr;
    VertexChannelsInfo m_Layout{};
};

// Graphics start-up resolves the predefined formats once the device exists; graphics shutdown
// clears them and every format's declarations, which were the device's.
void ResolvePredefinedMeshVertexFormats();
void ClearPredefinedMeshVertexFormats();

// Whether drawing the requested channels from a layout with the available ones needs the
// device's default vertex stream.
bool NeedsDefaultVertexStream(ShaderChannelMask requested, ShaderChannelMask available);
// Appends the default stream (kind 0) sized for the range's vertices when it is needed.
void AddDefaultVertexStreamForRange(GfxDevice& device, GfxBuffer** buffers, uint32_t* strides, int& count,
                                    const DrawBuffersRange& range, ShaderChannelMask requested,
                                    ShaderChannelMask available);
void AddDefaultVertexStream(GfxDevice& device, GfxBuffer** buffers, uint32_t* strides, int& count,
                            uint32_t vertexCount, ShaderChannelMask requested, ShaderChannelMask available);
// The variant that sprite and splash draws use: channels the layout has are used as they are,
// missing texture coordinates borrow nothing, and every missing channel reads a default stream
// of kind 1 (normal and tangent as floats, with the split flag) or kind 0 (the 8-bit defaults);
// each kind gets the next stream from the first free one the first time it is needed.
// AddDefaultVertexStreams appends the buffers in the same order the declaration numbers them.
void AddDefaultVertexStreams(GfxDevice& device, GfxBuffer** buffers, uint32_t* strides, int& count,
                             uint32_t vertexCount, ShaderChannelMask requested, ShaderChannelMask available,
                             bool split);
VertexChannelsInfo BuildLayoutWithDefaults(const VertexChannelsInfo& layout, ShaderChannelMask mask, int firstFreeStream,
                                           bool split);
VertexDeclaration* GetVertexDeclarationWithDefaults(const VertexChannelsInfo& layout, GfxDevice& device,
                                                    ShaderChannelMask mask, int firstFreeStream, bool split);
// The requested normal, tangent and colour bits the layout lacks, plus texture coordinate 0 when
// texture coordinates are missing and the layout has no texture coordinate 0.
ShaderChannelMask GetMissingDefaultChannels(ShaderChannelMask requested, ShaderChannelMask available);
