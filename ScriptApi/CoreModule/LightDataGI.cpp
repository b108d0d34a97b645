/*
 * Turns light components into the flat LightDataGI record used for global illumination, in two
 * stages. LightExtraction first reads a component into a record for its kind of light, with linear
 * colours and angles in radians. The matching Init overload then packs that record into
 * LightDataGI, where a type code tells the kinds apart and shared slots hold their dimensions. The
 * caller picks the extractor and Init that fit the light, since neither stage checks the
 * component's type.
 */
#include "ScriptApi/CoreModule/LightDataGI.h"
#include <cmath>
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GraphicsSettings.h"
#include "ScriptApi/CoreModule/Light.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace TevraEngine::Experimental::GlobalIllumination
{
namespace
{
// Pi / 180.
constexpr float kLightDataGIDegToRad = 0.017453292f;
constexpr uint8_t kLightDataGIFalloffInverseSquared = 3;
constexpr uint8_t kLightDataGIFalloffDirectional = 4;

// Starts a record for any kind of light; TRecord only needs the field names used here. The light
// is checked for null before the first engine call, and the record is cleared so that fields a
// caller does not set read as zero.
template <class TRecord>
TRecord LightDataGICommon(Light* light)
{
    NullChecked(light);
    TRecord record;
    memset(&record, 0, sizeof(record));
    record.instanceID = TevraEngine::Object::GetInstanceID(light);
    record.mode = 0;
    // Collapses the shadow type to a flag: types 1 and 2 both give 1.
    record.shadow = Light::get_shadows(light) != 0 ? 1 : 0;
    record.color = LinearLightColor::FromColor(Light::get_color(light), Light::get_intensity(light));
    record.indirectColor = LightExtraction::ExtractIndirectColor(light);
    return record;
}

// The component's transform, checked for null so that callers can read position and rotation from
// it directly.
Transform* LightDataGITransform(Light* light)
{
    return NullChecked(Component::get_transform(light));
}

// Lights that stand somewhere: the common fields and where the light stands, reaches and how it falls off.
template <class TRecord>
TRecord LightDataGIPlacedRecord(Light* light)
{
    TRecord record = LightDataGICommon<TRecord>(light);
    record.position = Transform::get_position(LightDataGITransform(light));
    record.range = Light::get_range(light);
    record.falloff = kLightDataGIFalloffInverseSquared;
    return record;
}

// The fields every light's record carries, on a cleared record of the given type.
template <class TRecord>
void LightDataGIInitCommon(LightDataGI& data, const TRecord& light, uint8_t type)
{
    // Clearing the whole record leaves zero in slots that a kind of light does not use, such as
    // the cone angles of a point light. It also wipes earlier values, so a record can be
    // initialised again as another kind.
    memset(&data, 0, sizeof(data));
    data.instanceID = light.instanceID;
    data.color = light.color;
    data.indirectColor = light.indirectColor;
    data.type = type;
    data.mode = light.mode;
    data.shadow = light.shadow;
}

// Lights that stand somewhere: the common fields and where the light stands, reaches and how it falls off.
template <class TRecord>
void LightDataGIInitPlaced(LightDataGI& data, const TRecord& light, uint8_t type)
{
    // Has to run first: it clears the record and would erase the position, range and falloff set
    // below.
    LightDataGIInitCommon(data, light, type);
    data.position = light.position;
    data.range = light.range;
    data.falloff = light.falloff;
}
} // namespace

LinearLightColor LinearLightColor::get_Black()
{
    LinearLightColor black;
    memset(&black, 0, sizeof(black));
    return black;
}

// Splits a gamma colour and an intensity into a linear colour whose largest channel is 1 and an
// intensity that carries the rest. Linear products of 2, 1 and 0 give red 1, green 0.5, blue 0 and
// intensity 2; multiplying back restores the products.
LinearLightColor LinearLightColor::FromColor(Color color, float intensity)
{
    float r, g, b;
    // The setting decides whether the intensity multiplies after the gamma conversion or before
    // it. In the second case the intensity goes through the curve too, so the two branches differ
    // for most intensities other than 1.
    if (Rendering::GraphicsSettings::get_lightsUseLinearIntensity())
    {
        r = Mathf::GammaToLinearSpace(color.r) * intensity;
        g = Mathf::GammaToLinearSpace(color.g) * intensity;
        b = Mathf::GammaToLinearSpace(color.b) * intensity;
    }
    else
    {
        r = Mathf::GammaToLinearSpace(color.r * intensity);
        g = Mathf::GammaToLinearSpace(color.g * intensity);
        b = Mathf::GammaToLinearSpace(color.b * intensity);
    }
    const float largest = std::fmax(r, std::fmax(g, b));
    // Guards the division below. Written as a negation so that a NaN maximum also ends in black,
    // as do zero and negative ones; fmax yields NaN only when all three channels are NaN.
    if (!(largest > 0.0f))
        return get_Black();
    const float scale = 1.0f / largest;
    LinearLightColor result;
    result.red = r * scale;
    result.green = g * scale;
    result.blue = b * scale;
    result.intensity = largest;
    return result;
}

// Bounced light uses the same colour with the two intensities multiplied: intensity 2 and bounce
// 0.5 convert as intensity 1. A bounce intensity of 0 gives black.
LinearLightColor LightExtraction::ExtractIndirectColor(Light* light)
{
    return LinearLightColor::FromColor(Light::get_color(light),
                                       Light::get_intensity(light) * Light::get_bounceIntensity(light));
}

// Derives the inner cone from the outer one, in radians. The tangent of the half angle is scaled
// by 46/64 and turned back into a full angle. For a 90 degree spot the tangent is 1, the scaled
// value 0.71875, and the result about 1.25 radians or 71.4 degrees.
float LightExtraction::ExtractInnerConeAngle(Light* light)
{
    const float t = std::tan(Light::get_spotAngle(light) * 0.5f * kLightDataGIDegToRad);
    const float u = (t * 46.0f) * 0.015625f;
    return std::atan(u) + std::atan(u);
}

DirectionalLight LightExtraction::ExtractDirectional(Light* light)
{
    DirectionalLight record = LightDataGICommon<DirectionalLight>(light);
    // A directional light is described by where it points, so its record takes the transform's
    // forward axis and no position or range.
    record.direction = Transform::get_forward(LightDataGITransform(light));
    record.penumbraWidthRadian = 0.0f;
    return record;
}

PointLight LightExtraction::ExtractPoint(Light* light)
{
    PointLight record = LightDataGIPlacedRecord<PointLight>(light);
    // The component is treated as a point source without a size of its own.
    record.sphereRadius = 0.0f;
    return record;
}

SpotLight LightExtraction::ExtractSpot(Light* light)
{
    SpotLight record = LightDataGIPlacedRecord<SpotLight>(light);
    record.orientation = Transform::get_rotation(LightDataGITransform(light));
    record.sphereRadius = 0.0f;
    // The full cone, not the half angle: 90 degrees become about 1.571 radians.
    record.coneAngle = Light::get_spotAngle(light) * kLightDataGIDegToRad;
    record.innerConeAngle = ExtractInnerConeAngle(light);
    return record;
}

RectangleLight LightExtraction::ExtractRectangle(Light* light)
{
    RectangleLight record = LightDataGIPlacedRecord<RectangleLight>(light);
    record.orientation = Transform::get_rotation(LightDataGITransform(light));
    return record;
}

DiscLight LightExtraction::ExtractDisc(Light* light)
{
    DiscLight record = LightDataGIPlacedRecord<DiscLight>(light);
    record.orientation = Transform::get_rotation(LightDataGITransform(light));
    return record;
}

// Packs a directional light as type 0. The common initialiser is used instead of the placed one
// because the record has no position or range; both stay zero, and the falloff is set here.
void LightDataGI::Init(DirectionalLight light)
{
    LightDataGIInitCommon(*this, light, 0);
    Vector3 up;
    up.x = 0.0f;
    up.y = 1.0f;
    up.z = 0.0f;
    // The packed record has no direction field, so the direction is stored as a rotation that
    // looks along it with +Y as up.
    orientation = Quaternion::LookRotation(light.direction, up);
    shape0 = light.penumbraWidthRadian;
    falloff = kLightDataGIFalloffDirectional;
}

void LightDataGI::InitPoint(PointLight light)
{
    LightDataGIInitPlaced(*this, light, 1);
    // A point light has no orientation, but the zeros left by clearing are not a valid rotation,
    // so identity is written.
    orientation = Quaternion::get_identity();
    shape0 = light.sphereRadius;
}

// Packs a spot light as type 2. These type codes are not those of Light::get_type, where a spot is
// 0 and a point light is 2, so the two must not be mixed.
void LightDataGI::InitSpot(SpotLight light)
{
    LightDataGIInitPlaced(*this, light, 2);
    orientation = light.orientation;
    coneAngle = light.coneAngle;
    innerConeAngle = light.innerConeAngle;
    shape0 = light.sphereRadius;
}

void LightDataGI::InitRectangle(RectangleLight light)
{
    LightDataGIInitPlaced(*this, light, 3);
    orientation = light.orientation;
    // The shape slots change meaning with the type: width and height here, the radius for a disc,
    // the sphere radius for point and spot lights, and the penumbra width for directional ones.
    shape0 = light.width;
    shape1 = light.height;
}

void LightDataGI::InitDisc(DiscLight light)
{
    LightDataGIInitPlaced(*this, light, 4);
    orientation = light.orientation;
    shape0 = light.radius;
}

// Marks a light as left out of baking: the identifier and mode 3 are the only values set. The type
// stays 0, the code directional lights also use, so the mode is what tells such a record apart.
void LightDataGI::InitNoBake(int32_t lightInstanceID)
{
    memset(this, 0, sizeof(*this));
    instanceID = lightInstanceID;
    mode = 3;
}

OSK_DEFINE_CLASS(LinearLightColor, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    d.Sealed();
    OSK_FIELD(red);
    OSK_FIELD(green);
    OSK_FIELD(blue);
    OSK_FIELD(intensity);
    OSK_METHOD(get_Black);
    OSK_METHOD(FromColor, "color", "intensity");
}

// The three fields that all five per-kind records register first. The last line has no semicolon,
// so the use supplies it.
#define LIGHT_DATA_GI_HEADER_FIELDS() \
    OSK_FIELD(instanceID); \
    OSK_FIELD(shadow); \
    OSK_FIELD(mode)

OSK_DEFINE_CLASS(DirectionalLight, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    d.Sealed();
    LIGHT_DATA_GI_HEADER_FIELDS();
    OSK_FIELD(direction);
    OSK_FIELD(color);
    OSK_FIELD(indirectColor);
    OSK_FIELD(penumbraWidthRadian);
}

OSK_DEFINE_CLASS(PointLight, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    d.Sealed();
    LIGHT_DATA_GI_HEADER_FIELDS();
    OSK_FIELD(position);
    OSK_FIELD(color);
    OSK_FIELD(indirectColor);
    OSK_FIELD(range);
    OSK_FIELD(sphereRadius);
    OSK_FIELD(falloff);
}

OSK_DEFINE_CLASS(SpotLight, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    d.Sealed();
    LIGHT_DATA_GI_HEADER_FIELDS();
    OSK_FIELD(position);
    OSK_FIELD(orientation);
    OSK_FIELD(color);
    OSK_FIELD(indirectColor);
    OSK_FIELD(range);
    OSK_FIELD(sphereRadius);
    OSK_FIELD(coneAngle);
    OSK_FIELD(innerConeAngle);
    OSK_FIELD(falloff);
}

OSK_DEFINE_CLASS(RectangleLight, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    d.Sealed();
    LIGHT_DATA_GI_HEADER_FIELDS();
    OSK_FIELD(position);
    OSK_FIELD(orientation);
    OSK_FIELD(color);
    OSK_FIELD(indirectColor);
    OSK_FIELD(range);
    OSK_FIELD(width);
    OSK_FIELD(height);
    OSK_FIELD(falloff);
}

OSK_DEFINE_CLASS(DiscLight, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    d.Sealed();
    LIGHT_DATA_GI_HEADER_FIELDS();
    OSK_FIELD(position);
    OSK_FIELD(orientation);
    OSK_FIELD(color);
    OSK_FIELD(indirectColor);
    OSK_FIELD(range);
    OSK_FIELD(radius);
    OSK_FIELD(falloff);
}

OSK_DEFINE_CLASS(LightDataGI, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    d.Sealed();
    OSK_FIELD(instanceID);
    OSK_FIELD(color);
    OSK_FIELD(indirectColor);
    OSK_FIELD(orientation);
    OSK_FIELD(position);
    OSK_FIELD(range);
    OSK_FIELD(coneAngle);
    OSK_FIELD(innerConeAngle);
    OSK_FIELD(shape0);
    OSK_FIELD(shape1);
    OSK_FIELD(type);
    OSK_FIELD(mode);
    OSK_FIELD(shadow);
    OSK_FIELD(falloff);
    // Scripts see five overloads named Init, told apart by the record type they take. The C++
    // functions have separate names, and OSK_METHOD_NAMED maps them back to the shared one.
    OSK_METHOD(Init, "light");
    OSK_METHOD_NAMED("Init", InitPoint, "light");
    OSK_METHOD_NAMED("Init", InitSpot, "light");
    OSK_METHOD_NAMED("Init", InitRectangle, "light");
    OSK_METHOD_NAMED("Init", InitDisc, "light");
    OSK_METHOD(InitNoBake, "lightInstanceID");
}

OSK_DEFINE_CLASS(LightExtraction, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    d.Sealed();
    OSK_METHOD(ExtractDirectional, "light");
    OSK_METHOD(ExtractPoint, "light");
    OSK_METHOD(ExtractSpot, "light");
    OSK_METHOD(ExtractRectangle, "light");
    OSK_METHOD(ExtractDisc, "light");
    OSK_METHOD(ExtractIndirectColor, "light");
    OSK_METHOD(ExtractInnerConeAngle, "light");
}
} // namespace TevraEngine::Experimental::GlobalIllumination
