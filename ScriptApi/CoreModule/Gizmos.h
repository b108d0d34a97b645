#pragma once
// TevraEngine.Gizmos: debug drawing for an editor's scene view (lines, spheres, boxes in a
// colour). A player has no scene view, so the engine draws nothing; the calls cost one forward
// each.
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Gizmos : osk::Object
{
    OSK_CLASS(osk::Object);

    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireSphere(Vector3 center, float radius);
    static void DrawSphere(Vector3 center, float radius);
    static void DrawWireCube(Vector3 center, Vector3 size);
    static void set_color(Color value);
};
} // namespace TevraEngine
