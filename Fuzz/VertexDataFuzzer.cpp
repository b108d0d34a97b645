// The stored vertex layout and its bytes over arbitrary input, then what a mesh does with a
// layout it has read: the channel order, a conversion into other formats and a resize. Stored
// layouts the bytes cannot hold must be refused cleanly; nothing may crash or read past the
// block.
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexDataTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (FuzzStartRuntime(), true);
    (void)started;
    VertexData read;
    {
        BinaryRead reader(data, size);
        read.Transfer(reader);
    }
    const VertexChannelOrder order = read.GetChannelOrder();
    ChannelFormat formats[kShaderChannelCount];
    read.GetChannelFormats(formats);
    // Every channel to floats of four components, as a device without the stored formats would.
    ChannelFormat floats[kShaderChannelCount];
    for (ChannelFormat& format : floats)
        format = ChannelFormat{kVertexFormatFloat, 4};
    VertexData converted;
    VertexData::ConvertFrom(converted, kMemVertexData, read, read.GetChannelMask(), order, floats);
    // A layout stored without its bytes (they lie in a resource file of their own) is numbers only:
    // what a mesh resizes is vertex data that holds its bytes, not a count nothing has backed yet.
    if (!read.WasStoredWithoutBytes())
        read.Resize(read.GetVertexCount() / 2 + 1, 0, 0, order, formats);
    read.SwapEndianess();
    return 0;
}
