/*
 * Reports what the navigation mesh answers for one fixed target, then follows the agent as it
 * walks there. Start asks the mesh directly, by sampling and by a path calculation, before it
 * gives the agent the same target, so the printed path can be compared with the walk. Update only
 * watches: it reads the position each frame and falls silent after the arrival.
 */
#include "ScriptApi/Tests/PlayerScripts/NavigationWalker.h"
#include <cmath>
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AIModule/NavMesh.h"
#include "ScriptApi/AIModule/NavMeshAgent.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerScriptPrinting.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace ai = TevraEngine::AI;

struct NavigationWalker : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    int32_t frames;
    // Zero while walking and 1 after the arrival, which makes the arrival print once and ends the
    // counting of frames.
    int32_t arrived;
    void Start();
    void Update();
    void Print(const std::string& text);
};

namespace
{
// Round the wall of holes at x 3..4, z 0..5 of the arena's mesh.
constexpr TevraEngine::Vector3 kTarget{4.5f, 0.0f, 1.5f};
} // namespace

void NavigationWalker::Print(const std::string& text)
{
    PrintFromBehaviour(this, "NavigationWalker", text);
}

void NavigationWalker::Start()
{
    const TevraEngine::Vector3 position =
        TevraEngine::Transform::get_position(TevraEngine::Component::get_transform(this));
    // Filled by the sampling below and read only when that succeeds, within 1 unit of the
    // position.
    ai::NavMeshHit hit;
    const bool sampled = ai::NavMesh::SamplePosition(position, hit, 1.0f, ai::NavMesh::kAllAreas);
    Print(sampled ? "sampled " + FormatVector(ai::NavMeshHit::get_hitPosition(&hit)) : std::string("sampled nothing"));

    auto* path = static_cast<ai::NavMeshPath*>(osk::AllocateObject(ai::NavMeshPath::GetClass()));
    ai::NavMeshPath::Ctor(path);
    if (ai::NavMesh::CalculatePath(position, kTarget, ai::NavMesh::kAllAreas, path))
    {
        osk::Array* corners = ai::NavMeshPath::get_corners(path);
        std::string text = "path status " + std::to_string(static_cast<int>(ai::NavMeshPath::get_status(path))) + ":";
        for (int64_t i = 0; i < static_cast<int64_t>(corners->length); ++i)
            text += " " + FormatVector(osk::ArrayElements<TevraEngine::Vector3>(corners)[i]);
        Print(text);
    }
    else
        Print("no path");

    // The mesh queries above need no agent, so their lines appear even when the game object has
    // none.
    auto* agent = TevraEngine::Component::GetComponent<ai::NavMeshAgent>(this);
    if (agent == nullptr)
    {
        Print("has no agent");
        return;
    }
    const bool set = ai::NavMeshAgent::SetDestination(agent, kTarget);
    Print(std::string("SetDestination ") + (set ? "true" : "false"));
    // Read back from the agent, so the line shows the destination it holds and not merely the one
    // it was asked to take.
    const TevraEngine::Vector3 destination = ai::NavMeshAgent::get_destination(agent);
    Print("destination " + FormatVector(destination));
}

void NavigationWalker::Update()
{
    auto* agent = TevraEngine::Component::GetComponent<ai::NavMeshAgent>(this);
    if (agent == nullptr || arrived != 0)
        return;
    const TevraEngine::Vector3 position =
        TevraEngine::Transform::get_position(TevraEngine::Component::get_transform(this));
    // Only x and z count; a height of the agent's position above or below the target's y of 0 must
    // not keep it from arriving.
    const float dx = position.x - kTarget.x;
    const float dz = position.z - kTarget.z;
    // Counted before the test, so the first position is printed at frame 20, then at 40 and so on.
    // The frame of arrival is counted too.
    if (++frames % 20 == 0)
        Print("at " + FormatVector(position));
    if (std::sqrt(dx * dx + dz * dz) < 0.1f)
    {
        arrived = 1;
        Print("arrived at " + FormatVector(position) + " after " + std::to_string(frames) + " frames");
    }
}

OSK_DEFINE_CLASS(NavigationWalker, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kPrivate);
    OSK_FIELD(arrived, osk::kPrivate);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace PlayerTests
