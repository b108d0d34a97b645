/*
 * Manages the life of a counted settings record and sets its values. Unshare and Release both drop
 * a reference by atomic subtraction, and the caller that takes the count from 1 to 0 destroys the
 * record. The functions that reset, clamp or convert settings write in place, so a shared record
 * has to go through Unshare first.
 */
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"

// The count starts at 1 whatever the source holds. A field missing from this list would get its
// default instead of the copied value.
LineParameters::LineParameters(const LineParameters& other)
    : label(other.label),
      refCount(1),
      widthMultiplier(other.widthMultiplier),
      widthCurve(other.widthCurve),
      colorGradient(other.colorGradient),
      numCornerVertices(other.numCornerVertices),
      numCapVertices(other.numCapVertices),
      alignment(other.alignment),
      textureMode(other.textureMode),
      shadowBias(other.shadowBias),
      generateLightingData(other.generateLightingData)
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
    // Copied while our reference still keeps the old record alive. A job may release it meanwhile,
    // so a count read as 2 can be 1 at the subtraction, and destroying it then falls to us.
    LineParameters* copy = TEVRA_NEW_ALIGNED(LineParameters, label, 8)(*parameters);
    if (parameters->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        Destroy(parameters, label);
    }
    return copy;
}

void LineParameters::Release(LineParameters* parameters)
{
    if (parameters == nullptr)
        return;
    if (parameters->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        Destroy(parameters, parameters->label);
    }
}

void LineParameters::Destroy(LineParameters* parameters, MemLabelId label)
{
    TEVRA_DELETE(parameters, label);
}

void LineParameters::Reset()
{
    widthMultiplier = 1.0f;
    widthCurve.RemoveKeys(0, widthCurve.GetKeyCount());
    widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    colorGradient = Gradient();
    numCornerVertices = 0;
    numCapVertices = 0;
    alignment = 0;
    textureMode = 0;
    shadowBias = 0.5f;
    generateLightingData = false;
}

void LineParameters::CheckConsistency()
{
    if (!(widthMultiplier > 0.0f))
        widthMultiplier = 0.0f;
    // At 90, an interior point takes 2 * (90 + 1) = 182 vertices.
    numCornerVertices = std::clamp<int32_t>(numCornerVertices, 0, 90);
    numCapVertices = std::clamp<int32_t>(numCapVertices, 0, 90);
    if (!(shadowBias > 0.0f))
        shadowBias = 0.0f;
}

// Widths 4 and 2 give a multiplier of 4 and keys 1 and 0.5; 0.5 and 0.25 keep a multiplier of 1
// and become the keys. The divisor is at least 1, so zero widths are fine.
void LineParameters::ApplyStoredWidths(float startWidth, float endWidth)
{
    const float larger = std::max(startWidth, endWidth);
    widthMultiplier = larger > 1.0f ? larger : 1.0f;
    widthCurve.RemoveKeys(0, widthCurve.GetKeyCount());
    widthCurve.AddKey(Keyframe(0.0f, startWidth / widthMultiplier));
    widthCurve.AddKey(Keyframe(1.0f, endWidth / widthMultiplier));
}

// Transfer calls this after reading the current fields, so for version 1 data it replaces their
// width and gradient.
void LineParameters::ApplyStoredStartAndEnd(float startWidth, float endWidth, const StoredColor32& startColor,
                                            const StoredColor32& endColor)
{
    ApplyStoredWidths(startWidth, endWidth);
    const ColorRGBAf start = startColor.ToColor(), end = endColor.ToColor();
    const GradientColorKey colors[2] = {{start, 0.0f}, {end, 1.0f}};
    const GradientAlphaKey alphas[2] = {{start.a, 0.0f}, {end.a, 1.0f}};
    colorGradient.SetColorKeys(colors, 2);
    colorGradient.SetAlphaKeys(alphas, 2);
}
