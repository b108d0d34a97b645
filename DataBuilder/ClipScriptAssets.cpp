/*
 * Finds or makes the script asset for a class name, keeping each one made in m_Assets so that a
 * later request for the same name gets the same object. A new name passes a spelling test and,
 * when the game's image is present, a look-up of the class itself before anything is created.
 */
#include "DataBuilder/ClipScriptAssets.h"
#include <cctype>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/Managed/ScriptAsset.h"

namespace clip_script_assets_impl
{
bool LooksLikeClassName(const std::string& name)
{
    // Accepts 1 to 256 characters, the first not a digit; the cast keeps negative char values out
    // of the ctype calls, where they are undefined.
    if (name.empty() || name.size() > 256 || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}
} // namespace clip_script_assets_impl

ScriptAsset* ClipScriptAssets::AssetFor(const std::string& className, std::string& error)
{
    for (ScriptAsset* script : m_Assets)
        if (script->GetScriptClassName() == className.c_str())
            return script;
    // Runs before the class look-up, so a dotted name such as "A.B" is refused here whether or not
    // the image is present.
    if (!clip_script_assets_impl::LooksLikeClassName(className))
    {
        error = "is no class name";
        return nullptr;
    }
    if (osk::Image* game = osk::FindImage(Game::kGameImageName))
    {
        osk::Class* klass = osk::FindClass(game, Game::kGameNamespace, className.c_str());
        osk::Class* behaviour =
            osk::FindClass(osk::FindImage("TevraEngine.CoreModule.dll"), "TevraEngine", "ScriptBehaviour");
        if (klass == nullptr)
        {
            error = "the game has no such class";
            return nullptr;
        }
        if (behaviour != nullptr && !osk::IsSubclassOf(klass, behaviour, true))
        {
            error = "the game's class is no script behaviour";
            return nullptr;
        }
    }
    ScriptAsset* script = CreateObjectFromCode<ScriptAsset>();
    if (script == nullptr)
    {
        error = "its script asset could not be made";
        return nullptr;
    }
    script->Init(core::string(), core::string(className.c_str()), core::string(Game::kGameNamespace),
                 core::string(Game::kGameImageName));
    script->SetName(className.c_str());
    script->AwakeFromLoad(kAwakeFromLoadFromCode);
    // Kept only once complete: a refused name leaves nothing behind and is tested again next time.
    m_Assets.push_back(script);
    return script;
}

ClipScriptLookup ClipScriptAssets::Lookup()
{
    // The function holds this object's address, so it must not be called after the object is gone.
    return [this](const std::string& className, std::string& error) { return AssetFor(className, error); };
}
