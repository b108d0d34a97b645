/*
 * Carries atlas requests from the engine to script listeners and their answers back. RequestAtlas
 * raises atlasRequested with the tag and a delegate over Register; a listener that invokes the
 * delegate ends in the engine's internal Register call. PostRegisteredAtlas is a separate entry
 * that raises onAtlasRegistered.
 */
#include "ScriptApi/CoreModule/SpriteAtlasManager.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
osk::Event<osk::String*, osk::Delegate*> SpriteAtlasManager::atlasRequested;
osk::Event<SpriteAtlas*> SpriteAtlasManager::onAtlasRegistered;
osk::Delegate* SpriteAtlasManager::s_RegisterDelegate = nullptr;

namespace
{
InternalCall<void (*)(osk::Object*)>
    s_Register("TevraEngine.U2D.SpriteAtlasManager::Register(TevraEngine.U2D.SpriteAtlas)");
} // namespace

bool SpriteAtlasManager::RequestAtlas(osk::String* tag)
{
    // Checked before the delegate is made, so a request that nobody hears allocates nothing. True
    // says that the listeners were called, not that one of them delivered an atlas.
    if (!atlasRequested.HasHandlers())
        return false;
    if (s_RegisterDelegate == nullptr)
    {
        // The target is null because Register is static; the class is the runtime's multicast
        // delegate.
        osk::Delegate* callback =
            osk::NewDelegate(osk::Corlib().multicastDelegate, nullptr, osk::detail::HandlerMethod<&Register>());
        osk::StoreReference(reinterpret_cast<osk::Object**>(&s_RegisterDelegate), static_cast<osk::Object*>(callback));
    }
    atlasRequested.Raise(tag, s_RegisterDelegate);
    return true;
}

void SpriteAtlasManager::PostRegisteredAtlas(SpriteAtlas* spriteAtlas)
{
    onAtlasRegistered.Raise(spriteAtlas);
}

void SpriteAtlasManager::Register(SpriteAtlas* spriteAtlas)
{
    s_Register.Resolve()(spriteAtlas);
}

OSK_DEFINE_CLASS(SpriteAtlasManager, kCoreModuleImageName, "TevraEngine.U2D")
{
    d.StaticClass();
    OSK_FIELD(atlasRequested, osk::kPrivate);
    OSK_FIELD(onAtlasRegistered, osk::kPrivate);
    OSK_FIELD(s_RegisterDelegate, osk::kPrivate);
    OSK_METHOD(RequestAtlas, osk::kPrivate, "tag");
    OSK_METHOD(PostRegisteredAtlas, osk::kPrivate, "spriteAtlas");
    OSK_METHOD(Register, osk::kPrivate, "spriteAtlas");
}
} // namespace TevraEngine
