#pragma once
// TevraEngine.U2D.SpriteAtlasManager: the script end of the sprite-atlas conversation. The native
// atlas manager asks script listeners for the atlas of a tag that sprites wait for, and tells them
// when an atlas has been registered; a listener hands an atlas back through the delivery callback
// it was given with the request.
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/SpriteAtlas.h"

namespace TevraEngine
{
struct SpriteAtlasManager : osk::Object
{
    OSK_CLASS(osk::Object);
    // Both events start empty (no static constructor: one that cleared them would drop
    // subscriptions made before it ran).
    // Listeners get the tag and the delivery callback (a delegate taking one atlas).
    static osk::Event<osk::String*, osk::Delegate*> atlasRequested;
    // Listeners get each atlas once it is registered.
    static osk::Event<SpriteAtlas*> onAtlasRegistered;
    // The delivery callback, bound to Register; made on the first request, then reused.
    static osk::Delegate* s_RegisterDelegate;

    // Called by the engine for a tag that sprites wait for: false when nobody listens, else the
    // listeners get the tag and the delivery callback.
    static bool RequestAtlas(osk::String* tag);
    // Called by the engine once an atlas is registered.
    static void PostRegisteredAtlas(SpriteAtlas* spriteAtlas);
    // Registers the atlas under its tag with the engine's atlas manager.
    static void Register(SpriteAtlas* spriteAtlas);
};
} // namespace TevraEngine
