/*
 * Turns named JSON settings into setter calls on a renderer, in stages, because some settings name
 * other objects. SetRendererValue checks a value's type and range and stores it; a setting that
 * names a material or a game object goes into the caller's reference list instead.
 * CheckRendererSettings compares two settings with each other, so it has to wait until an entry's
 * settings are all in, whatever order they came in. ApplyRendererReference turns a queued name
 * into a pointer once the caller has found the game object. Queued references hold the renderer's
 * address, so the renderer must outlive the list.
 */
#include "DataBuilder/RendererContent.h"
#include <cfloat>
#include <cmath>
#include <cstdint>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
typedef rapidjson::Value Json;

// A JSON whole number within [low, high].
bool ToInteger(const Json& value, int64_t low, int64_t high, int64_t& out)
{
    // RapidJSON parses 1.0 or 1e3 as a double, so such a number is refused even though its value
    // is whole.
    if (!value.IsInt64())
        return false;
    // Written before the range test, so out means something only when the result is true.
    out = value.GetInt64();
    return out >= low && out <= high;
}

bool ToVector4(const Json& value, Vector4f& out)
{
    if (!value.IsArray() || value.Size() != 4)
        return false;
    // Filled first and copied to out at the end, so a bad fourth number leaves out as it was.
    float numbers[4];
    for (rapidjson::SizeType i = 0; i < 4; ++i)
    {
        const Json& number = value[i];
        // The size is tested as a double because narrowing one beyond float's range is undefined;
        // 1e39 is refused here, above FLT_MAX of about 3.4e38.
        if (!number.IsNumber() || !std::isfinite(number.GetDouble()) ||
            std::fabs(number.GetDouble()) > static_cast<double>(FLT_MAX))
            return false;
        numbers[i] = static_cast<float>(number.GetDouble());
    }
    out = Vector4f(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

// "@Name" with a name after the mark.
bool ToObjectName(const Json& value, std::string& name)
{
    // "@" alone has length 1 and is refused; "@A" gives "A".
    if (!value.IsString() || value.GetStringLength() < 2 || value.GetString()[0] != '@')
        return false;
    name.assign(value.GetString() + 1, value.GetStringLength() - 1);
    return true;
}

// The flags of the renderer's flag word, each a value of its width.
struct FlagSetting
{
    const char* name;
    int64_t high; // 1: true or false
    void (BaseRenderer::*set)(uint8_t);
};
// Adding a flag takes one row. Its high value must fit in the uint8_t the setter takes, since the
// cast after the check relies on it.
const FlagSetting kFlagSettings[] = {
    {"receiveShadows", 1, &BaseRenderer::SetReceiveShadows},
    {"dynamicOccludee", 1, &BaseRenderer::SetDynamicOccludee},
    {"castShadows", 3, &BaseRenderer::SetCastShadows},
    {"motionVectors", 3, &BaseRenderer::SetMotionVectors},
    {"reflectionProbeUsage", 3, &BaseRenderer::SetReflectionProbeUsage},
    {"lightProbeUsage", 4, &BaseRenderer::SetLightProbeUsage},
};
} // namespace

bool SetRendererValue(Renderer& renderer, const std::string& name, const Json& value,
                      std::vector<RendererReference>& references)
{
    for (const FlagSetting& flag : kFlagSettings)
    {
        if (name != flag.name)
            continue;
        int64_t number = 0;
        // A flag with high 1 takes JSON true or false and nothing else: the number 1 is refused
        // before ToInteger is asked. The wider flags take whole numbers only, so castShadows
        // accepts 2 but refuses 4 and true.
        if (flag.high == 1 && value.IsBool())
            number = value.GetBool() ? 1 : 0;
        else if (flag.high == 1 || !ToInteger(value, 0, flag.high, number))
            return false;
        (renderer.*flag.set)(static_cast<uint8_t>(number));
        return true;
    }
    int64_t number = 0;
    Vector4f vector;
    std::string objectName;
    // Each condition joins the name with the check of its value. A known name with a bad value
    // therefore matches no later branch either, and ends in the final else as an unknown name
    // does.
    if (name == "enabled" && value.IsBool())
        renderer.SetEnabled(value.GetBool());
    else if (name == "renderingLayerMask" && ToInteger(value, 0, UINT32_MAX, number))
        renderer.SetRenderingLayerMask(static_cast<uint32_t>(number));
    else if (name == "rendererPriority" && ToInteger(value, INT32_MIN, INT32_MAX, number))
        renderer.SetRendererPriority(static_cast<int32_t>(number));
    else if (name == "lightmapIndex" && ToInteger(value, 0, UINT16_MAX, number))
        renderer.SetLightmapIndex(static_cast<uint16_t>(number));
    else if (name == "lightmapIndexDynamic" && ToInteger(value, 0, UINT16_MAX, number))
        renderer.SetLightmapIndexDynamic(static_cast<uint16_t>(number));
    else if (name == "lightmapTilingOffset" && ToVector4(value, vector))
        renderer.SetLightmapTilingOffset(vector);
    else if (name == "lightmapTilingOffsetDynamic" && ToVector4(value, vector))
        renderer.SetLightmapTilingOffsetDynamic(vector);
    else if (name == "sortingLayerID" && ToInteger(value, INT32_MIN, INT32_MAX, number))
        renderer.SetSortingLayerID(static_cast<int32_t>(number));
    else if (name == "sortingLayer" && ToInteger(value, INT16_MIN, INT16_MAX, number))
        renderer.SetSortingLayer(static_cast<int16_t>(number));
    else if (name == "sortingOrder" && ToInteger(value, INT16_MIN, INT16_MAX, number))
        renderer.SetSortingOrder(static_cast<int16_t>(number));
    else if (name == "materials" && value.IsArray())
    {
        // The whole list is checked before the slot count changes, so a bad slot leaves the
        // renderer and the references untouched.
        for (const Json& slot : value.GetArray())
        {
            // A material by name; "@Name" is the form of an object reference, which a slot does not take.
            if (!slot.IsNull() && !(slot.IsString() && slot.GetStringLength() > 0 && slot.GetString()[0] != '@'))
                return false;
        }
        renderer.SetMaterialCount(static_cast<int>(value.Size()));
        // Null slots queue nothing but keep their place: ["A", null, "B"] makes three slots and
        // queues slots 0 and 2.
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
        {
            if (value[i].IsString())
                references.push_back({&renderer, RendererReference::kMaterial, value[i].GetString(), int(i)});
        }
    }
    else if (name == "staticBatchInfo" && value.IsArray() && value.Size() == 2)
    {
        // Both numbers must pass before either is stored. The count is not compared with the slots
        // here, because "materials" may still follow in the same entry.
        int64_t first = 0;
        int64_t count = 0;
        if (!ToInteger(value[0], 0, UINT16_MAX, first) || !ToInteger(value[1], 0, UINT16_MAX, count))
            return false;
        renderer.SetStaticBatchInfo(static_cast<uint16_t>(first), static_cast<uint16_t>(count));
    }
    else if (name == "probeAnchor" && ToObjectName(value, objectName))
        references.push_back({&renderer, RendererReference::kProbeAnchor, objectName});
    else if (name == "staticBatchRoot" && ToObjectName(value, objectName))
        references.push_back({&renderer, RendererReference::kStaticBatchRoot, objectName});
    else if (name == "lightProbeVolumeOverride" && ToObjectName(value, objectName))
        references.push_back({&renderer, RendererReference::kLightProbeVolumeOverride, objectName});
    else
        return false;
    return true;
}

bool CheckRendererSettings(const Renderer& renderer, std::string& error)
{
    // Three sub-meshes with two slots are refused, two with two pass, and a count of 0 passes even
    // with no slots.
    if (renderer.GetStaticBatchSubMeshCount() > renderer.GetMaterialCount())
    {
        error = "the static batch range counts more sub-meshes (" +
                std::to_string(renderer.GetStaticBatchSubMeshCount()) + ") than the renderer has material slots (" +
                std::to_string(renderer.GetMaterialCount()) + ")";
        return false;
    }
    return true;
}

void ApplyRendererReference(const RendererReference& reference, GameObject& object)
{
    Renderer& renderer = *reference.renderer;
    switch (reference.field)
    {
    case RendererReference::kProbeAnchor:
        renderer.m_ProbeAnchor = object.QueryTransform();
        break;
    case RendererReference::kStaticBatchRoot:
        renderer.m_StaticBatchRoot = object.QueryTransform();
        break;
    case RendererReference::kLightProbeVolumeOverride:
        // This field keeps the game object itself, where the two above keep its transform.
        renderer.m_LightProbeVolumeOverride = &object;
        break;
    // Spelled out rather than left to a default, so a compiler that warns about unhandled
    // enumerators can point here when a Field is added.
    case RendererReference::kMaterial:
    case RendererReference::kParticleMesh:
        break;
    }
}
