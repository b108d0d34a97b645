/*
 * Start attaches a marker and registers the target; the manager's updates then show, hide and
 * place that marker, and Despawn undoes the attachment. The manager and marker references are
 * handed to the shared link functions, which fill and clear them.
 */
#include "Game/Screens/Match/MarkedTarget.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void MarkedTarget::Ctor()
{
    IndicatorTarget::Ctor();
}

void MarkedTarget::Start()
{
    Register();
}

void MarkedTarget::Register()
{
    AttachMarker(this, markerPrefab, manager, marker);
}

void MarkedTarget::Despawn()
{
    // Detached before pooling, while the object is still in use; otherwise the manager's list
    // would keep an object that has gone back to the pool.
    DetachMarker(this, manager, marker);
    IndicatorTarget::Despawn();
}

void MarkedTarget::Place(TevraEngine::Vector3 offset, TevraEngine::Vector3 direction)
{
    PlaceMarker(marker, offset, direction);
}

void MarkedTarget::SetOnScreen(bool onScreen)
{
    ShowMarker(marker, !onScreen);
}

OSK_DEFINE_CLASS(MarkedTarget, kGameImageName, kGameNamespace)
{
    OSK_FIELD(markerPrefab);
    OSK_FIELD(manager, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(marker, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Register);
    OSK_METHOD(Despawn, osk::kVirtual);
    OSK_METHOD(Place, "offset", "direction", osk::kVirtual);
    OSK_METHOD(SetOnScreen, "onScreen", osk::kVirtual);
}
} // namespace Game
