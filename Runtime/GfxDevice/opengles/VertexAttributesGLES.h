#pragma once
// Binds a program's vertex inputs from a vertex layout: the n-th set bit of the program's
// attribute mask is attribute location n, fed from the channel of that bit (stream, offset,
// format, dimension). Locations past the device's attribute limit are warned about and left
// out; every other location from 1 up that was not fed is disabled (location 0 never is).
#include <cstdint>
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;

// A vertex stream as the draw path hands it over: the GL buffer (0: none) and its stride.
struct VertexStreamGLES
{
    GLuint buffer = 0;
    uint32_t stride = 0;
};

// streams: streamCount records; strides: per stream or null (each stream's own); defaultStream:
// the stream used by channels whose stream number equals streamCount (null: such channels are
// skipped). Byte offsets start at firstVertex.
void BindVertexAttributesGLES(ApiGLES& api, uint32_t attributeMask, const VertexChannelsInfo& layout,
                              const VertexStreamGLES* streams, const uint32_t* strides, int streamCount,
                              int firstVertex, const VertexStreamGLES* defaultStream);

// The last binding a draw made from first vertex 0, so that the next draw with the same inputs
// skips it while nothing else has touched the call layer's attributes.
class AttributeBindingCacheGLES
{
public:
    static constexpr int kMaxStreams = 8;

    // BindVertexAttributesGLES (strides from the streams, first vertex 0) unless the last call
    // had the same inputs and the attributes are as it left them. streamCount above kMaxStreams
    // always binds.
    void Bind(ApiGLES& api, uint32_t attributeMask, const VertexChannelsInfo& layout, const VertexStreamGLES* streams,
              int streamCount, const VertexStreamGLES* defaultStream);
    void Invalidate() { m_Valid = false; }

private:
    bool m_Valid = false;
    uint32_t m_AttributeMask = 0;
    int m_StreamCount = 0;
    VertexChannelsInfo m_Layout;
    VertexStreamGLES m_Streams[kMaxStreams];
    VertexStreamGLES m_DefaultStream;
    bool m_HasDefault = false;
    uint64_t m_ApiChanges = 0;
};
