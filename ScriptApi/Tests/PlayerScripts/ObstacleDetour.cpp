/*
 * Checks that a path bends round an obstacle that appears while the player runs. Start tries agent
 * calls that must raise, records the path without the obstacle and then activates the obstacle.
 * Update has two phases, told apart by one flag: it recalculates the path each frame until no leg
 * crosses the footprint, then sets the destination and watches the walk. Both phases use the same
 * footprint test, first on the legs of the path and then on the agent's own position.
 */
#include "ScriptApi/Tests/PlayerScripts/ObstacleDetour.h"
#include <cmath>
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AIModule/NavMesh.h"
#include "ScriptApi/AIModule/NavMeshAgent.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerScriptPrinting.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace ai = TevraEngine::AI;

struct ObstacleDetour : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    int32_t frames;
    // Zero while the path is still recalculated each frame, 1 once a clear path was found and the
    // destination was set. It never goes back.
    int32_t detouring;
    int32_t arrived;
    void Start();
    void Update();
    void Print(const std::string& text);
};

namespace
{
// Across the obstacle from where the agent starts.
constexpr TevraEngine::Vector3 kTarget{7.0f, 0.0f, 6.5f};
// Frames to wait for the carved hole before giving up.
constexpr int32_t kFramesToCarve = 120;

// Seen from above, with height left out: x between 6.5 and 8 and z between 3.5 and 4.5. The
// comparisons are strict, so a corner lying exactly on the edge counts as outside and a path may
// touch the obstacle.
bool InsideFootprint(float x, float z)
{
    return std::fabs(x - kObstacleDetourObstacleCentre[0]) < kObstacleDetourObstacleHalfSize[0] &&
           std::fabs(z - kObstacleDetourObstacleCentre[2]) < kObstacleDetourObstacleHalfSize[2];
}

// Whether a straight leg between two corners passes over the obstacle's footprint, sampled every
// hundredth of a unit.
bool LegCrossesFootprint(const TevraEngine::Vector3& from, const TevraEngine::Vector3& to)
{
    const float length = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.z - from.z) * (to.z - from.z));
    // The added step keeps the count above zero when both corners coincide, since the loop divides
    // by it. A leg of 2.5 units gets about 251 steps, each a little under a hundredth.
    const int steps = static_cast<int>(length * 100.0f) + 1;
    // Runs up to and including steps, so that both ends of the leg are tested.
    for (int i = 0; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        if (InsideFootprint(from.x + (to.x - from.x) * t, from.z + (to.z - from.z) * t))
            return true;
    }
    return false;
}

// The corners of the path from the position to the target, as text; crosses tells whether any leg
// passes over the obstacle. Empty when there is no path.
std::string PathCorners(const TevraEngine::Vector3& position, bool& crosses)
{
    // Cleared before the early return, so without a path the caller gets false together with the
    // empty text and has to look at both.
    crosses = false;
    auto* path = static_cast<ai::NavMeshPath*>(osk::AllocateObject(ai::NavMeshPath::GetClass()));
    ai::NavMeshPath::Ctor(path);
    if (!ai::NavMesh::CalculatePath(position, kTarget, ai::NavMesh::kAllAreas, path))
        return std::string();
    osk::Array* corners = ai::NavMeshPath::get_corners(path);
    const TevraEngine::Vector3* points = osk::ArrayElements<TevraEngine::Vector3>(corners);
    std::string text = "status " + std::to_string(static_cast<int>(ai::NavMeshPath::get_status(path))) + ":";
    for (int64_t i = 0; i < static_cast<int64_t>(corners->length); ++i)
    {
        text += " " + FormatVector(points[i]);
        // A leg needs two corners, so the first corner is only printed. The loop goes on after a
        // crossing, because the text must list every corner.
        if (i > 0 && LegCrossesFootprint(points[i - 1], points[i]))
            crosses = true;
    }
    return text;
}

// The class of the script exception the body raises, or "nothing".
template <class Body>
std::string RaisedBy(Body&& body)
{
    // Only script exceptions are turned into a name; any other exception passes through to the
    // caller.
    try
    {
        body();
    }
    catch (const osk::ScriptException& raised)
    {
        return osk::GetFullName(raised.GetException()->klass);
    }
    return "nothing";
}

TevraEngine::Vector3 PositionOf(TevraEngine::Component* component)
{
    return TevraEngine::Transform::get_position(TevraEngine::Component::get_transform(component));
}
} // namespace

void ObstacleDetour::Print(const std::string& text)
{
    PrintFromBehaviour(this, "ObstacleDetour", text);
}

void ObstacleDetour::Start()
{
    // The guarded operations, on no agent and on one whose game object is gone.
    Print("a null agent raises " + RaisedBy([] { ai::NavMeshAgent::SetDestination(nullptr, kTarget); }));
    // Builds a game object with an agent only to destroy it at once. The pointer to the agent is
    // kept, which gives a script object whose engine side is gone: a different case from the null
    // agent above.
    auto* doomed = static_cast<TevraEngine::GameObject*>(osk::AllocateObject(TevraEngine::GameObject::GetClass()));
    TevraEngine::GameObject::CtorWithName(doomed, osk::NewString("Doomed"));
    auto* stale = TevraEngine::GameObject::AddComponent<ai::NavMeshAgent>(doomed);
    // Destroys within this call; the two calls on the stale agent follow directly and need it gone
    // by then.
    TevraEngine::Object::DestroyImmediate(doomed);
    Print("a destroyed agent raises " + RaisedBy([stale] { ai::NavMeshAgent::SetDestination(stale, kTarget); }) +
          " and " + RaisedBy([stale] { ai::NavMeshAgent::get_speed(stale); }));

    bool crosses = false;
    const std::string corners = PathCorners(PositionOf(this), crosses);
    Print("before the obstacle: path " + corners + (crosses ? ", over the obstacle" : ", clear"));
    // The obstacle is reached through its active holder, as it is still inactive itself at this
    // point.
    TevraEngine::GameObject* holder = TevraEngine::GameObject::Find(osk::NewString(kObstacleDetourHolderName));
    TevraEngine::Transform* holderTransform =
        holder != nullptr ? TevraEngine::GameObject::get_transform(holder) : nullptr;
    TevraEngine::GameObject* obstacle =
        holderTransform != nullptr && TevraEngine::Transform::get_childCount(holderTransform) > 0
            ? TevraEngine::Component::get_gameObject(TevraEngine::Transform::GetChild(holderTransform, 0))
            : nullptr;
    if (obstacle == nullptr)
    {
        Print("finds no obstacle");
        return;
    }
    // Comes last, so that the path printed above was calculated without the obstacle.
    TevraEngine::GameObject::SetActive(obstacle, true);
}

void ObstacleDetour::Update()
{
    auto* agent = TevraEngine::Component::GetComponent<ai::NavMeshAgent>(this);
    if (agent == nullptr || arrived != 0)
        return;
    ++frames;
    const TevraEngine::Vector3 position = PositionOf(this);
    if (detouring == 0)
    {
        bool crosses = true;
        const std::string corners = PathCorners(position, crosses);
        // Both conditions are needed: with no path the text is empty and crosses is false, which
        // alone would pass for a clear path. While this fails, the message for frame 120 is
        // printed once, but the search goes on in later frames.
        if (!corners.empty() && !crosses)
        {
            detouring = 1;
            Print("after " + std::to_string(frames) + " frames: path " + corners);
            const bool set = ai::NavMeshAgent::SetDestination(agent, kTarget);
            Print(std::string("SetDestination ") + (set ? "true" : "false"));
        }
        else if (frames == kFramesToCarve)
            Print("still has no path round the obstacle: " + corners);
        // Leaves the walking checks below for the frames after the destination was set.
        return;
    }
    // Tested every frame of the walk and printed each time it holds, so a clear path that the
    // agent does not keep to still shows up in the output.
    if (InsideFootprint(position.x, position.z))
        Print("walked into the obstacle at " + FormatVector(position));
    const float dx = position.x - kTarget.x;
    const float dz = position.z - kTarget.z;
    // Horizontal distance only, so the agent's height above the mesh does not matter.
    if (std::sqrt(dx * dx + dz * dz) < 0.1f)
    {
        arrived = 1;
        Print("arrived at " + FormatVector(position) + " after " + std::to_string(frames) + " frames");
    }
}

OSK_DEFINE_CLASS(ObstacleDetour, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kPrivate);
    OSK_FIELD(detouring, osk::kPrivate);
    OSK_FIELD(arrived, osk::kPrivate);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace PlayerTests
