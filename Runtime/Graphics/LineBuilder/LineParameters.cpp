#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Allocator/MemoryMacros.h"

LineParameters::LineParameters(const LineParameters& other)
    : label(other.label), refCount(1), widthMultiplier(other.widthMultiplier), widthCurve(other.widthCurve),
      colorGradient(other.colorGradient), numCornerVertices(other.numCornerVertices),
      numCapVertices(other.numCapVertices), alignment(other.alignment), textureMode(other.textureMode),
      shadowBias(other.shadowBias), generateLightingData(other.generateLightingData)
{
}

LineParameters* LineParameters::Create(MemLabelId label)
{
    return TEVRA_NEW_ALIGNED(LineParameters, label, 8)(label);
}

LineParameters* LineParameters::Unshare(LineParameters* parameters)
{
    // Only the owner, on the main thread, adds references: a count of 1 cannot rise under us.
    if (parameters->refCount.load(std::memory_order_relaxed) == 1)
        return parameters;
    const MemLabelId label = parameters->label;
    LineParameters* copy = TEVRA_NEW_ALIGNED(LineParameters, label, 8)(*parameters);
    if (parameters->refCount.fetch_sub(1, std::memory_order_release) == 1)
    {
        std::atomic_thread_fence(std::memory_order_acquire);
        Destroy(parameters, label);
    }
    return copy;
}

void LineParameters::Release(LineParameters* parameters)
{
    if (parameters == nullptr)
        return;
    if (parameters->refCount.fetch_sub(1, std::memory_order_release) == 1)
    {
        std::atomic_thread_fence(std::memory_order_acquire);
        Destroy(parameters, parameters->label);
    }
}

void LineParameters::Destroy(LineParameters* parameters, MemLabelId label)
{
    TEVRA_DELETE(parameters, label);
}
