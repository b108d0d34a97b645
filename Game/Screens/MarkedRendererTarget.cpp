/*
 * Swaps between the object's own renderer and an edge marker as the target enters and leaves the
 * view. Start attaches the marker through Register and Despawn detaches it; the manager and marker
 * fields are the state they share.
 */
#include "Game/Screens/MarkedRendererTarget.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void MarkedRendererTarget::Ctor()
{
    IndicatorTarget::Ctor();
}

void MarkedRendererTarget::Start()
{
    Register();
}

void MarkedRendererTarget::Register()
{
    AttachMarker(this, markerPrefab, manager, marker);
}

void MarkedRendererTarget::Despawn()
{
    // Detached before the base call, which hands this object back to the pool; after that its
    // fields may belong to a new use.
    DetachMarker(this, manager, marker);
    IndicatorTarget::Despawn();
}

void MarkedRendererTarget::Place(TevraEngine::Vector3 offset, TevraEngine::Vector3 direction)
{
    PlaceMarker(marker, offset, direction);
}

void MarkedRendererTarget::SetOnScreen(bool onScreen)
{
    // The two get opposite states: on screen the marker is hidden and the renderer enabled, off
    // screen the reverse.
    ShowMarker(marker, !onScreen);
    if (TevraEngine::Object::op_Implicit(ownRenderer.Get()))
        TevraEngine::Renderer::set_enabled(ownRenderer, onScreen);
}

OSK_DEFINE_CLASS(MarkedRendererTarget, kGameImageName, kGameNamespace)
{
    OSK_FIELD(ownRenderer);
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
