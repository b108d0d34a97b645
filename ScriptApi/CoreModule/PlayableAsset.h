#pragma once
// TevraEngine.Playables.PlayableAsset: a scriptable object that the engine asks, by name, to
// create its playable in a graph and to report its duration; and
// TevraEngine.Playables.PlayableOutputBinding, the description of one output of an asset, whose
// statics give an asset's defaults.
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Playable.h"
#include "ScriptApi/CoreModule/PlayableGraph.h"
#include "ScriptApi/CoreModule/ScriptableObject.h"

namespace TevraEngine
{
struct PlayableOutputBinding
{
    OSK_STRUCT;
    // The shared empty array of bindings and the default duration (positive infinity), set by
    // the static constructor in this order.
    static osk::Array* None;
    static double DefaultDuration;

    static void ClassConstructor();
};

struct PlayableAsset : ScriptableObject
{
    OSK_CLASS(ScriptableObject);

    static void Ctor(PlayableAsset* self);
    // Virtual; positive infinity unless a derived asset says otherwise.
    double get_duration();
    // Virtual; the shared empty array unless a derived asset says otherwise.
    osk::Array* get_outputs();
    // Abstract: derived assets create their playable in the graph.
    Playable CreatePlayable(PlayableGraph graph, GameObject* owner);

    // Called by the engine: writes the asset's playable handle (address, then version) to
    // handle; a destroyed asset gives the null playable.
    static void Internal_CreatePlayable(PlayableAsset* asset, PlayableGraph graph, GameObject* go, void* handle);
    // Called by the engine: writes the asset's duration (a double) to duration; a null asset
    // raises NullReferenceException.
    static void Internal_GetPlayableAssetDuration(PlayableAsset* asset, void* duration);
};
} // namespace TevraEngine
