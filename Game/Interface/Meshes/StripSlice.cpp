/*
 * Holds three points, a centre and two edges, behind plain get and set methods. Nothing ties the
 * points together: moving the centre leaves both edges where they were, so a caller shifting a
 * slice has to set all three.
 */
#include "Game/Interface/Meshes/StripSlice.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
TevraEngine::Vector3 StripSlice::GetCentre()
{
    return centre;
}

void StripSlice::SetCentre(TevraEngine::Vector3 value)
{
    centre = value;
}

TevraEngine::Vector3 StripSlice::GetEdgeA()
{
    return edgeA;
}

void StripSlice::SetEdgeA(TevraEngine::Vector3 value)
{
    edgeA = value;
}

TevraEngine::Vector3 StripSlice::GetEdgeB()
{
    return edgeB;
}

void StripSlice::SetEdgeB(TevraEngine::Vector3 value)
{
    edgeB = value;
}

OSK_DEFINE_CLASS(StripSlice, kGameImageName, kGameNamespace)
{
    OSK_FIELD(centre);
    OSK_FIELD(edgeA);
    OSK_FIELD(edgeB);
    OSK_METHOD(GetCentre);
    OSK_METHOD(SetCentre, "value");
    OSK_METHOD(GetEdgeA);
    OSK_METHOD(SetEdgeA, "value");
    OSK_METHOD(GetEdgeB);
    OSK_METHOD(SetEdgeB, "value");
}
} // namespace Game
