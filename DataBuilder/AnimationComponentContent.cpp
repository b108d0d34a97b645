/*
 * Applies the settings of a content "Animation" entry to an animation component, one name and
 * value at a time, and then checks the entry as a whole. Each setting is validated before its
 * setter is called, and clip paths are resolved through the content look. The final check works on
 * the JSON, not on the component, and relies on every setting having been accepted first. A
 * refusal returns false with the reason in error.
 */
#include "DataBuilder/AnimationComponentContent.h"
#include <set>
#include "DataBuilder/ContentLook.h"
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"

namespace
{
typedef rapidjson::Value Json;

// More clips than any object of the game plays; a longer list is a mistake of the content.
constexpr rapidjson::SizeType kMaxClips = 64;

// The stored wrap modes by name, as clip descriptions name them.
struct NamedValue
{
    const char* name;
    int value;
};
// The numbers have gaps (pingPong is 4, not 3), so a mode's position in the table cannot stand for
// its value.
constexpr NamedValue kWrapModes[] = {{"default", 0}, {"once", 1}, {"loop", 2}, {"pingPong", 4}, {"clampForever", 8}};
constexpr NamedValue kCullingTypes[] = {{"alwaysAnimate", Animation::kCullNever},
                                        {"basedOnRenderers", Animation::kCullByRenderers}};

// Looks for an exact, case-sensitive match. out is written only on a match, and a value that is
// not a string is refused before GetString is called on it. The table's length comes from its
// type, so entries can be added without a count to maintain.
template <size_t N>
bool ToNamed(const Json& value, const NamedValue (&table)[N], int& out)
{
    if (!value.IsString())
        return false;
    for (const NamedValue& entry : table)
    {
        if (value.GetString() == std::string(entry.name))
        {
            out = entry.value;
            return true;
        }
    }
    return false;
}

// Returns false every time, so that a caller can set the reason and leave in one statement.
bool Refuse(const std::string& reason, std::string& error)
{
    error = reason;
    return false;
}
} // namespace

bool SetAnimationValue(Animation& animation, const std::string& name, const Json& value, ContentLookBuilder& look,
                       std::string& error)
{
    int number = 0;
    if (name == "clips")
    {
        if (!value.IsArray() || value.Size() == 0 || value.Size() > kMaxClips)
            return Refuse("not a list of 1 to " + std::to_string(kMaxClips) + " clip paths", error);
        // Holds the paths met so far; insert reports false in its second member for one already
        // there.
        std::set<std::string> seen;
        for (const Json& path : value.GetArray())
        {
            if (!path.IsString())
                return Refuse("not a list of clip paths (\"animations/<name>\")", error);
            if (!seen.insert(path.GetString()).second)
                return Refuse("the clip \"" + std::string(path.GetString()) + "\" is listed twice", error);
            // On failure the lookup's own reason stays in error. Clips listed earlier have been
            // added by then, so after a refusal the component is only partly set.
            AnimationClip* clip = look.AnimationNamed(path.GetString(), error);
            if (clip == nullptr)
                return false;
            animation.AddClip(clip);
        }
        return true;
    }
    if (name == "clip")
    {
        if (!value.IsString())
            return Refuse("not a clip path (\"animations/<name>\")", error);
        AnimationClip* clip = look.AnimationNamed(value.GetString(), error);
        if (clip == nullptr)
            return false;
        animation.SetDefaultClip(clip);
        return true;
    }
    // The value is tested in the same condition as the name, so a known name with a bad value ends
    // in the same refusal as an unknown name.
    if (name == "wrapMode" && ToNamed(value, kWrapModes, number))
        animation.SetWrapMode(number);
    else if (name == "cullingType" && ToNamed(value, kCullingTypes, number))
        animation.SetCullingType(number);
    else if (name == "playAutomatically" && value.IsBool())
        animation.SetPlayAutomatically(value.GetBool());
    else if (name == "animatePhysics" && value.IsBool())
        animation.SetAnimatePhysics(value.GetBool());
    else
        return Refuse("not a setting of that component, or not a value it takes", error);
    return true;
}

// Must come after every setting was accepted: it takes "clips" to be an array and "clip" to be a
// string without testing either.
bool CheckAnimationSettings(const Json& description, std::string& error)
{
    const auto clips = description.FindMember("clips");
    if (clips == description.MemberEnd())
        return Refuse("Animation clips: none to play", error);
    const auto clip = description.FindMember("clip");
    // The default clip is optional; without one there is nothing left to compare.
    if (clip == description.MemberEnd())
        return true;
    for (const Json& path : clips->value.GetArray())
    {
        // Compares the JSON strings as written, so "animations/Flash" does not match a listed
        // "animations/flash".
        if (path == clip->value)
            return true;
    }
    return Refuse("Animation clip: \"" + std::string(clip->value.GetString()) + "\" is not one of its \"clips\"", error);
}
