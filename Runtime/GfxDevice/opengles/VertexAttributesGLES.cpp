/*
 * Turns a vertex layout and its streams into attribute bindings, and skips the work when nothing
 * has changed. The free function walks the channels in bit order, resolves a stream for each one
 * in the mask and notes the locations it fed, then disables unfed ones. The cache compares the
 * inputs and the API's attribute change count with what it stored, and on a mismatch calls the
 * free function and stores the new state.
 */
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"
#include <algorithm>
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Shaders/GraphicsCaps.h"

void BindVertexAttributesGLES(ApiGLES& api, uint32_t attributeMask, const VertexChannelsInfo& layout,
                              const VertexStreamGLES* streams, const uint32_t* strides, int streamCount,
                              int firstVertex, const VertexStreamGLES* defaultStream)
{
    const int maxAttributes = std::min(api.GetCaps().glesCaps.maxVertexAttributes, static_cast<int>(kMaxVertexAttributesGLES));
    uint32_t fed = 0;
    int location = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!(attributeMask & (1u << channel)))
            continue;
        // Counted before the skips below, so a missing channel leaves a gap instead of shifting
        // later ones: with mask 0b1011, channel 3 gets location 2 even if channel 1 is invalid.
        const int current = location++;
        const ChannelInfo& info = layout.channels[channel];
        if (!info.IsValid() || info.stream > streamCount)
            continue;
        VertexStreamGLES stream;
        if (info.stream == streamCount)
        {
            if (defaultStream == nullptr)
                continue;
            stream = *defaultStream;
        }
        else
        {
            if (streams == nullptr)
                continue;
            stream = streams[info.stream];
            if (strides != nullptr)
                stream.stride = strides[info.stream];
        }
        // Skipping here leaves the location out of fed, so the final loop disables it.
        if (stream.buffer == 0)
            continue;
        if (current >= maxAttributes)
        {
            ConsolePrintf("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", current,
                          maxAttributes);
            continue;
        }
        // With first vertex 10, stride 32 and channel offset 12, the attribute starts at byte 332.
        const uintptr_t offset = static_cast<uintptr_t>(firstVertex) * stream.stride + info.offset;
        api.SetVertexAttrib(current, stream.buffer, info.format, info.GetDimension(), static_cast<GLsizei>(stream.stride),
                            offset);
        fed |= 1u << current;
    }
    for (int attribute = 1; attribute < maxAttributes; ++attribute)
    {
        if (!(fed & (1u << attribute)))
            api.DisableVertexAttrib(attribute);
    }
}

void AttributeBindingCacheGLES::Bind(ApiGLES& api, uint32_t attributeMask, const VertexChannelsInfo& layout,
                                     const VertexStreamGLES* streams, int streamCount,
                                     const VertexStreamGLES* defaultStream)
{
    const bool fits = streamCount >= 0 && streamCount <= kMaxStreams;
    // Testing fits first keeps the loop below within the kMaxStreams entries of m_Streams.
    bool same = fits && m_Valid && m_ApiChanges == api.GetAttributeChangeCount() && m_AttributeMask == attributeMask &&
                m_StreamCount == streamCount && m_HasDefault == (defaultStream != nullptr) && m_Layout == layout;
    for (int i = 0; same && i < streamCount; ++i)
        same = m_Streams[i].buffer == streams[i].buffer && m_Streams[i].stride == streams[i].stride;
    if (same && defaultStream != nullptr)
        same = m_DefaultStream.buffer == defaultStream->buffer && m_DefaultStream.stride == defaultStream->stride;
    if (same)
        return;
    BindVertexAttributesGLES(api, attributeMask, layout, streams, nullptr, streamCount, 0, defaultStream);
    // An oversized stream set isn't stored, so the cache becomes invalid and the next call binds
    // again.
    m_Valid = fits;
    if (!fits)
        return;
    m_AttributeMask = attributeMask;
    m_StreamCount = streamCount;
    m_Layout = layout;
    for (int i = 0; i < streamCount; ++i)
        m_Streams[i] = streams[i];
    m_HasDefault = defaultStream != nullptr;
    if (defaultStream != nullptr)
        m_DefaultStream = *defaultStream;
    // Read after the bind, so that changes made by the bind itself don't count as a later
    // disturbance.
    m_ApiChanges = api.GetAttributeChangeCount();
}
