/*
 * Registers the playable value types with the script runtime; their behaviour sits inline in the
 * header. Scripts get the methods, while the wrapped handle is declared private and is reached
 * through GetHandle.
 */
#include "ScriptApi/CoreModule/GraphicsPlayables.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine::Experimental::Playables
{
namespace
{
constexpr const char kGraphicsPlayablesNamespace[] = "TevraEngine.Experimental.Playables";
}

OSK_DEFINE_CLASS(CameraPlayable, kCoreModuleImageName, kGraphicsPlayablesNamespace)
{
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(GetHandle);
    OSK_METHOD(Equals, "other");
}

OSK_DEFINE_CLASS(MaterialEffectPlayable, kCoreModuleImageName, kGraphicsPlayablesNamespace)
{
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(GetHandle);
    OSK_METHOD(Equals, "other");
}

OSK_DEFINE_CLASS(TextureMixerPlayable, kCoreModuleImageName, kGraphicsPlayablesNamespace)
{
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(GetHandle);
    OSK_METHOD(Equals, "other");
}

// Unlike the three playables above, the output wraps a PlayableOutputHandle and declares no Equals
// of its own.
OSK_DEFINE_CLASS(TexturePlayableOutput, kCoreModuleImageName, kGraphicsPlayablesNamespace)
{
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(GetHandle);
}
} // namespace TevraEngine::Experimental::Playables
