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
        if (stream.buffer == 0)
            continue;
        if (current >= maxAttributes)
        {
            ConsolePrintf("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", current,
                          maxAttributes);
            continue;
        }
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
