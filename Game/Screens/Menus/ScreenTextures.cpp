/*
 * Gets textures from a resource path or from the current rank. Both functions check the type at
 * run time before they cast, so an object of another type becomes null.
 */
#include "Game/Screens/Menus/ScreenTextures.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game
{
namespace te = TevraEngine;

te::Texture* LoadScreenTexture(osk::String* path)
{
    if (path == nullptr)
        return nullptr;
    te::Object* loaded = te::Resources::Load(path, osk::GetTypeObject(te::Texture::GetClass()));
    if (auto* texture = static_cast<te::Texture*>(osk::IsInstance(loaded, te::Texture::GetClass())))
        return texture;
    // The untyped load runs only after the typed one gave no texture; it tells a path that names
    // nothing, which stays silent, from one that names another kind of resource.
    if (te::Object::op_Implicit(te::Resources::Load(path)))
        te::Debug::LogError(osk::NewString("The resource \"" + osk::ToUtf8(path) + "\" is not a texture"));
    return nullptr;
}

te::Texture* CurrentInsignia()
{
    return static_cast<te::Texture*>(osk::IsInstance(GameStatistics::GetRankInsignia(), te::Texture::GetClass()));
}
} // namespace Game
