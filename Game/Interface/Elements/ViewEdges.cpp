/*
 * Computes sizes from stored edges and limits values to a range; neither type checks the order of
 * its bounds.
 */
#include "Game/Interface/Elements/ViewEdges.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game
{
float ViewEdges::Width() const
{
    return right - left;
}

// The top is the larger value, as y grows upwards: 320 - (-320) = 640.
float ViewEdges::Height() const
{
    return top - bottom;
}

// With a range of 0 to 10, 12 gives 10 and -3 gives 0.
float LimitRange::Clamp(float value) const
{
    return TevraEngine::Mathf::ClampFloat(value, minimum, maximum);
}

OSK_DEFINE_CLASS(ViewEdges, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(left);
    OSK_FIELD(right);
    OSK_FIELD(top);
    OSK_FIELD(bottom);
    OSK_METHOD(Width);
    OSK_METHOD(Height);
}

OSK_DEFINE_CLASS(LimitRange, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(minimum);
    OSK_FIELD(maximum);
    OSK_METHOD(Clamp, "value");
}
} // namespace Game
