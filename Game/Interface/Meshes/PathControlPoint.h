#pragma once
// Game.PathControlPoint: a marker for one control point of a path strip (a child of the strip's
// object), with operations that make the next point ahead of it.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct PathStrip;

struct PathControlPoint : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    // How control points are named; the argument is the point's index.
    static constexpr const char* kNameFormat = "Point {0}";

    float step; // distance at which AddNext places the next point
    bool showGizmos;

    void Ctor();
    // A new game object of that name at the position, with a control point added.
    static PathControlPoint* Create(osk::String* name, TevraEngine::Vector3 position);
    // The name of point index.
    static osk::String* NameFor(int32_t index);

    TevraEngine::Vector3 GetPosition();
    void SetPosition(TevraEngine::Vector3 position);
    TevraEngine::Transform* GetParent();
    // Keeps the world position.
    void SetParent(TevraEngine::Transform* parent);
    TevraEngine::Vector3 GetForward();
    void SetForward(TevraEngine::Vector3 forward);

    // The strip on the parent object; null without a parent.
    PathStrip* GetOwner();
    // The next point, step ahead along the forward direction, under the same parent; null when the
    // point belongs to no strip.
    PathControlPoint* AddNext();
    void DrawGizmos();

    // Engine messages.
    void OnDrawGizmos();
};
} // namespace Game
