/*
 * Reads a stored render texture into a temporary object, describes its settings and adds whether
 * the engine's own check would refuse them. No texture is created on a graphics device by this
 * function itself; only the description is examined.
 */
#include "DataBuilder/RenderTextureInspector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Shaders/GraphicsCaps.h"

std::string DescribeStoredRenderTexture(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    RenderTexture* texture = NewObjectUnregistered<RenderTexture>(kMemRenderTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    SafeBinaryRead reader(tree, bytes, size, bigEndian ? kTransferSwapEndian : 0u);
    texture->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "render texture: its data could not be read";
    else
    {
        RenderTextureDesc desc = texture->GetRenderTextureDesc();
        // Formats and dimension are printed as plain numbers. The text is finished before
        // ValidateDesc gets desc, so it shows the description as it was read.
        account = "render texture: " + std::to_string(desc.width) + " x " + std::to_string(desc.height) +
                  ", colour format " + std::to_string(int(desc.colorFormat)) + ", depth format " +
                  std::to_string(desc.depthFormat) + ", " + std::to_string(desc.antiAliasing) +
                  (desc.antiAliasing == 1 ? " sample" : " samples") + ", dimension " +
                  std::to_string(desc.dimension) + ", mips " + std::to_string(desc.mipCount);
        // Generous made-up capabilities, with every format usage bit set, so that a refusal does
        // not depend on the graphics hardware of the machine running the tool.
        GraphicsCaps caps;
        for (uint32_t& usage : caps.formatUsage)
            usage = ~0u;
        caps.maxRenderTextureSize = 16384;
        caps.hasMultiSample = true;
        if (!RenderTexture::ValidateDesc(desc, nullptr, caps))
            account += " (refused at creation: see the log)";
    }
    DestroySingleObject(texture);
    return account;
}
