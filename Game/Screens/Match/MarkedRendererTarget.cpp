/*
 * Adds a renderer to the marked target and switches it opposite to the marker, on each on-screen
 * report from the manager.
 */
#include "Game/Screens/Match/MarkedRendererTarget.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void MarkedRendererTarget::Ctor()
{
    MarkedTarget::Ctor();
}

void MarkedRendererTarget::SetOnScreen(bool onScreen)
{
    MarkedTarget::SetOnScreen(onScreen);
    // The base call has already switched the marker, so a target without a renderer still works
    // through its marker alone.
    if (TevraEngine::Object::op_Implicit(ownRenderer.Get()))
        TevraEngine::Renderer::set_enabled(ownRenderer, onScreen);
}

OSK_DEFINE_CLASS(MarkedRendererTarget, kGameImageName, kGameNamespace)
{
    OSK_FIELD(ownRenderer);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetOnScreen, "onScreen", osk::kVirtual);
}
} // namespace Game
