#pragma once
// Game.ScaffoldPart: the scaffold a structure shows while it is built. Its construction display
// sets the build progress on it each frame: the tint follows the progress from startColour to
// endColour and the cranes move one frame's step. Its renderers' objects move between the shown
// and hidden layers with the structure's placement. Activate and Deactivate do nothing: the
// display shows and hides it.
#include <cstdint>
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Structures/CraneArm.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct ScaffoldPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    osk::Ref<TevraEngine::Renderer> tintRenderer;
    osk::Ref<osk::Array> layerObjects; // GameObject[], collected at wake-up
    osk::Ref<osk::Array> cranes;       // CraneArm[]
    TevraEngine::Color startColour;
    TevraEngine::Color endColour;
    osk::Ref<TevraEngine::Material> tintMaterial;

    void Ctor();
    void Awake();
    void Start();
    void CollectRenderers();
    void Prepare();
    // Virtual overrides: nothing.
    void Activate();
    void Deactivate();
    void SetProgress(float progress);
    void SetLayer(int32_t layer);

    static osk::Class* CraneArrayClass();
    static osk::Class* GameObjectArrayClass();
};
} // namespace Game
