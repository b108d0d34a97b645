/*
 * Looks over the scene's animation components once per LateUpdate, makes two searches on each (its
 * states, then its root's children) and prints a line for each new finding. What was found is kept
 * as one delimited string: LateUpdate unpacks it into a local copy, both searches test and extend
 * that copy, and it is stored back at the end. A finding is therefore shared between components as
 * well as between frames.
 */
#include "Game/Tests/PlayerScripts/AnimationProbe.h"
#include <cmath>
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace te = TevraEngine;

struct AnimationProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);

    int32_t frames;
    // The kinds reported so far, each between '|'s.
    osk::Ref<osk::String> seen;

    void LateUpdate();
};

namespace
{
// Farther from the rest pose than rounding leaves a transform that was never moved.
constexpr float kMoved = 1e-4f;

// Sums the absolute differences from rest for position, rotation and scale, and one sum over the
// threshold is enough. The quaternion's w is left out because x, y and z are all zero for an
// unturned child, whether w is 1 or -1. A scale of (1, 1, 1.0002) sums to 0.0002, above 0.0001,
// and counts as moved.
bool AwayFromRest(te::Transform* child)
{
    const te::Vector3 p = te::Transform::get_localPosition(child);
    const te::Quaternion q = te::Transform::get_localRotation(child);
    const te::Vector3 s = te::Transform::get_localScale(child);
    return std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) > kMoved ||
           std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z) > kMoved ||
           std::fabs(s.x - 1.0f) + std::fabs(s.y - 1.0f) + std::fabs(s.z - 1.0f) > kMoved;
}
} // namespace

void AnimationProbe::LateUpdate()
{
    ++frames;
    osk::Array* animations = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(te::Animation::GetClass()));
    // Starts from a lone bar so that the first entry also has one on both sides: "|" grows to
    // "|Pod|", then to "|Pod|walk SprinterWalk|". Searching with both bars keeps "Pod" from
    // matching inside a longer name such as "PodLid".
    std::string known = seen != nullptr ? osk::ToUtf8(seen) : std::string("|");
    for (uint64_t i = 0; animations != nullptr && i < animations->length; ++i)
    {
        auto* animation = static_cast<te::Animation*>(osk::ArrayElements<te::Object*>(animations)[i]);
        te::Transform* root = te::Component::get_transform(animation);
        // A walk state carrying most of the pose: a chassis that its gait has faded to walking.
        for (int32_t s = 0; s < te::Animation::GetStateCount(animation); ++s)
        {
            te::AnimationState* state = te::Animation::GetStateAtIndex(animation, s);
            const std::string name = osk::ToUtf8(te::AnimationState::get_name(state));
            // The prefix keeps a state apart from a child that has the same name, as both kinds of
            // entry share one string.
            const std::string key = "walk " + name;
            // The length test has to come first: for a shorter name the unsigned subtraction would
            // wrap round and compare would throw for a position past the end.
            if (name.size() < 4 || name.compare(name.size() - 4, 4, "Walk") != 0 ||
                !te::AnimationState::get_enabled(state) || te::AnimationState::get_weight(state) < 0.5f ||
                known.find("|" + key + "|") != std::string::npos)
                continue;
            known += key + "|";
            std::printf("AnimationProbe %s walks (frame %d, %s)\n", name.c_str(), frames,
                        osk::ToUtf8(te::Object::get_name(root)).c_str());
            std::fflush(stdout);
        }
        const int32_t count = te::Transform::get_childCount(root);
        for (int32_t c = 0; c < count; ++c)
        {
            te::Transform* child = te::Transform::GetChild(root, c);
            // Only the looks: a muzzle point stands off the origin by design.
            if (!te::Object::op_Implicit(te::Component::GetComponent<te::Renderer>(child)))
                continue;
            const std::string kind = osk::ToUtf8(te::Object::get_name(child));
            if (known.find("|" + kind + "|") != std::string::npos || !AwayFromRest(child))
                continue;
            known += kind + "|";
            std::printf("AnimationProbe %s moves (frame %d, %s)\n", kind.c_str(), frames,
                        osk::ToUtf8(te::Object::get_name(root)).c_str());
            std::fflush(stdout);
        }
    }
    // Without this store the next frame would start from the old list and print the same findings
    // again.
    seen = osk::NewString(known);
}

OSK_DEFINE_CLASS(AnimationProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(frames, osk::kNotSerialized);
    OSK_FIELD(seen, osk::kNotSerialized);
    OSK_MESSAGE(LateUpdate);
}
