/*
 * Takes the renderer's material once at start and shifts its main texture offset on each update by
 * a sine of the game time.
 */
#include "Game/Battle/Common/TextureScroll.h"
#include <cmath>
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void TextureScroll::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    frequency = 1.0f;
    amplitude = 0.5f;
}

void TextureScroll::TakeMaterial()
{
    // Without a renderer the material stays null, and Scroll then returns early each frame.
    if (!te::Object::op_Implicit(targetRenderer.Get()))
        return;
    material = te::Renderer::GetMaterial(targetRenderer);
    te::Renderer::set_material(targetRenderer, material);
}

void TextureScroll::Scroll()
{
    if (!te::Object::op_Implicit(material.Get()))
        return;
    const float step = std::sin(te::Time::get_time() * frequency) * amplitude;
    // The current offset is read back and added to, so the steps accumulate. With amplitude 0.5,
    // direction (1, 0) and the sine at 1, this frame moves x by 0.5.
    te::Vector2 offset = te::Material::get_mainTextureOffset(material);
    offset.x += direction.x * step;
    offset.y += direction.y * step;
    te::Material::set_mainTextureOffset(material, offset);
}

void TextureScroll::Start()
{
    TakeMaterial();
}

void TextureScroll::Update()
{
    Scroll();
}

OSK_DEFINE_CLASS(TextureScroll, kGameImageName, kGameNamespace)
{
    OSK_FIELD(targetRenderer);
    OSK_FIELD(direction);
    OSK_FIELD(frequency);
    OSK_FIELD(amplitude);
    OSK_FIELD(material, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(TakeMaterial);
    OSK_METHOD(Scroll);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
