/*
 * Fetches the material a colour part tints and writes the colour to it. OwnMaterial logs a missing
 * renderer and returns null, and SetTint ignores a null material, so the result of the first can
 * go straight into the second.
 */
#include "Game/Units/Common/TintMaterial.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kTintProperty = "_Color";
} // namespace

te::Material* OwnMaterial(te::Renderer* renderer, te::Object* owner)
{
    if (!te::Object::op_Implicit(renderer))
    {
        te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(owner)) +
                                           ": a colour part has no renderer to tint"));
        return nullptr;
    }
    return te::Renderer::get_material(renderer);
}

void SetTint(te::Material* material, te::Color colour)
{
    if (te::Object::op_Implicit(material))
        te::Material::SetColor(material, osk::NewString(kTintProperty), colour);
}
} // namespace Game
