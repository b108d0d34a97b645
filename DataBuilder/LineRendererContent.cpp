/*
 * Applies one named JSON setting at a time to a line or trail renderer. Each entry point tries the
 * settings of its own kind first and passes other names on to SetParametersValue, which works on
 * the drawing record both kinds have. The small To... readers check a JSON value and convert it,
 * and a false from them travels back up as the refusal of the setting.
 */
#include "DataBuilder/LineRendererContent.h"
#include <cfloat>
#include <cmath>
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"

namespace
{
typedef rapidjson::Value Json;

// More keys or points than any look of the game needs; a longer list is a mistake of the content.
constexpr rapidjson::SizeType kMaxWidthKeys = 64;
constexpr rapidjson::SizeType kMaxPositions = 4096;

// The range is tested as a double before the cast: 1e39 is finite as a double but does not fit a
// float. On false, out is left as it was.
bool ToNumber(const Json& value, float& out)
{
    if (!value.IsNumber() || !std::isfinite(value.GetDouble()) || std::fabs(value.GetDouble()) > double(FLT_MAX))
        return false;
    out = static_cast<float>(value.GetDouble());
    return true;
}

// Here, and in ToUnit, out may already be written when the answer is false: -1 is stored and then
// refused. Callers should pass a local and use it only on true.
bool ToNotNegative(const Json& value, float& out)
{
    return ToNumber(value, out) && out >= 0.0f;
}

bool ToUnit(const Json& value, float& out)
{
    return ToNumber(value, out) && out >= 0.0f && out <= 1.0f;
}

// Both ends are allowed. A value written as 2.0 is not an int to rapidjson and is refused; out
// changes only on true, so a setting's field can be passed directly.
bool ToIntegerIn(const Json& value, int low, int high, int32_t& out)
{
    if (!value.IsInt() || value.GetInt() < low || value.GetInt() > high)
        return false;
    out = value.GetInt();
    return true;
}

// [[time, width], ...] or [[time, width, in slope, out slope], ...]: distinct times, widths not
// below 0.
bool ToWidthCurve(const Json& value, AnimationCurve& curve)
{
    if (!value.IsArray() || value.Size() == 0 || value.Size() > kMaxWidthKeys)
        return false;
    // The list replaces the curve, so the keys already there go first; otherwise they would mix
    // with the new ones.
    curve.RemoveKeys(0, curve.GetKeyCount());
    for (const Json& key : value.GetArray())
    {
        if (!key.IsArray() || (key.Size() != 2 && key.Size() != 4))
            return false;
        float time = 0.0f, width = 0.0f;
        if (!ToNumber(key[0], time) || !ToNotNegative(key[1], width))
            return false;
        Keyframe frame(time, width);
        // Two elements leave the slopes as Keyframe's constructor set them; [0.5, 1, 0, 2] gives
        // time 0.5, width 1, slope 0 in and 2 out.
        if (key.Size() == 4 && (!ToNumber(key[2], frame.inSlope) || !ToNumber(key[3], frame.outSlope)))
            return false;
        // A negative answer means the key was not added, which refuses the whole setting.
        if (curve.AddKey(frame) < 0)
            return false;
    }
    return true;
}

// {"colors": [[time, r, g, b], ...], "alphas": [[time, a], ...], "mode": 0 or 1}; what is left out
// keeps the gradient's defaults.
bool ToGradient(const Json& value, Gradient& gradient)
{
    if (!value.IsObject())
        return false;
    for (const auto& member : value.GetObject())
    {
        const std::string name = member.name.GetString();
        const Json& list = member.value;
        if (name == "mode")
        {
            int32_t mode = 0;
            if (!ToIntegerIn(list, kGradientModeBlend, kGradientModeFixed, mode))
                return false;
            gradient.SetMode(mode);
            continue;
        }
        const bool colors = name == "colors";
        // Any name besides the three is refused here. The size limit also keeps the loop below
        // inside the two fixed arrays.
        if ((!colors && name != "alphas") || !list.IsArray() || list.Size() == 0 || list.Size() > Gradient::kMaxKeys)
            return false;
        GradientColorKey colorKeys[Gradient::kMaxKeys];
        GradientAlphaKey alphaKeys[Gradient::kMaxKeys];
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
        {
            const Json& key = list[i];
            if (!key.IsArray() || key.Size() != (colors ? 4u : 2u))
                return false;
            if (colors)
            {
                // Colour keys carry no alpha of their own, so it is set to 1; transparency comes
                // from the "alphas" list.
                colorKeys[i].color = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
                if (!ToUnit(key[0], colorKeys[i].time) || !ToUnit(key[1], colorKeys[i].color.r) ||
                    !ToUnit(key[2], colorKeys[i].color.g) || !ToUnit(key[3], colorKeys[i].color.b))
                    return false;
            }
            else if (!ToUnit(key[0], alphaKeys[i].time) || !ToUnit(key[1], alphaKeys[i].alpha))
                return false;
        }
        // Set once the whole list has passed, so a bad key leaves the gradient's former keys of
        // that sort in place. Members before it in the object have already been applied.
        if (colors)
            gradient.SetColorKeys(colorKeys, int(list.Size()));
        else
            gradient.SetAlphaKeys(alphaKeys, int(list.Size()));
    }
    return true;
}

// One of the drawing settings the two kinds share.
bool SetParametersValue(LineParameters*& shared, const std::string& name, const Json& value)
{
    // Made here and never drawn yet: no job holds the record, so this is the renderer's own.
    shared = LineParameters::Unshare(shared);
    // Taken after the line above, which may have put another record into the renderer's pointer.
    LineParameters& parameters = *shared;
    float number = 0.0f;
    // In this chain a known name with a bad value fails its condition, matches no later branch and
    // ends in the final else: a "widthMultiplier" of 0 is refused in the same way as an unknown
    // name.
    if (name == "widthMultiplier" && ToNumber(value, number) && number > 0.0f)
        parameters.widthMultiplier = number;
    else if (name == "widthCurve")
        return ToWidthCurve(value, parameters.widthCurve);
    else if (name == "colorGradient")
        return ToGradient(value, parameters.colorGradient);
    else if (name == "numCornerVertices")
        return ToIntegerIn(value, 0, 90, parameters.numCornerVertices);
    else if (name == "numCapVertices")
        return ToIntegerIn(value, 0, 90, parameters.numCapVertices);
    else if (name == "alignment")
        return ToIntegerIn(value, kLineAlignmentView, kLineAlignmentLocalZ, parameters.alignment);
    else if (name == "textureMode")
        return ToIntegerIn(value, kLineTextureModeStretch, kLineTextureModeRepeatBySegment, parameters.textureMode);
    else if (name == "shadowBias" && ToNotNegative(value, number))
        parameters.shadowBias = number;
    else if (name == "generateLightingData" && value.IsBool())
        parameters.generateLightingData = value.GetBool();
    else
        return false;
    return true;
}
} // namespace

bool SetLineRendererValue(LineRenderer& renderer, const std::string& name, const Json& value)
{
    // A "loop" that is not true or false falls through to the shared settings, which have no such
    // name and refuse it.
    if (name == "useWorldSpace" && value.IsBool())
        renderer.SetUseWorldSpace(value.GetBool());
    else if (name == "loop" && value.IsBool())
        renderer.SetLoop(value.GetBool());
    else if (name == "positions")
    {
        if (!value.IsArray() || value.Size() > kMaxPositions)
            return false;
        // Gathered in full before the renderer is touched, so a malformed point leaves its
        // positions as they were. An empty array is accepted and sets the count to 0.
        dynamic_array<Vector3f> points(kMemTempAlloc);
        for (const Json& point : value.GetArray())
        {
            Vector3f position;
            if (!point.IsArray() || point.Size() != 3 || !ToNumber(point[0], position.x) ||
                !ToNumber(point[1], position.y) || !ToNumber(point[2], position.z))
                return false;
            points.push_back(position);
        }
        // The count goes first, as the loop then fills positions by index up to it.
        renderer.SetPositionCount(static_cast<int>(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            renderer.SetPosition(static_cast<int>(i), points[i]);
    }
    else
        return SetParametersValue(renderer.GetParametersPointer(), name, value);
    return true;
}

bool SetTrailRendererValue(TrailRenderer& renderer, const std::string& name, const Json& value)
{
    float number = 0.0f;
    // A negative time goes on to the shared settings and is refused there, as in
    // SetLineRendererValue.
    if (name == "time" && ToNotNegative(value, number))
        renderer.SetTime(number);
    else if (name == "minVertexDistance" && ToNotNegative(value, number))
        renderer.SetMinVertexDistance(number);
    else if (name == "autodestruct" && value.IsBool())
        renderer.SetAutodestruct(value.GetBool());
    else if (name == "emitting" && value.IsBool())
        renderer.SetEmitting(value.GetBool());
    else
        return SetParametersValue(renderer.GetParametersPointer(), name, value);
    return true;
}
