#pragma once
// The light records of real-time global illumination (namespace
// TevraEngine.Experimental.GlobalIllumination): a linear colour split into a normalised colour and
// an intensity, one record per light type, and the 88-byte LightDataGI the engine reads as raw
// bytes; LightExtraction turns a light into its record and the record into a LightDataGI.
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Light;
}

namespace TevraEngine::Experimental::GlobalIllumination
{
struct LinearLightColor
{
    OSK_STRUCT;
    float red;
    float green;
    float blue;
    float intensity;

    static LinearLightColor get_Black();
    // The colour with its intensity in linear space, its largest channel made 1.
    static LinearLightColor FromColor(Color color, float intensity);
};

struct DirectionalLight
{
    OSK_STRUCT;
    int32_t instanceID;
    uint8_t shadow;
    uint8_t mode;
    uint8_t padding[2];
    Vector3 direction;
    LinearLightColor color;
    LinearLightColor indirectColor;
    float penumbraWidthRadian;
};
static_assert(offsetof(DirectionalLight, penumbraWidthRadian) == 52);

struct PointLight
{
    OSK_STRUCT;
    int32_t instanceID;
    uint8_t shadow;
    uint8_t mode;
    uint8_t padding[2];
    Vector3 position;
    LinearLightColor color;
    LinearLightColor indirectColor;
    float range;
    float sphereRadius;
    uint8_t falloff;
};
static_assert(offsetof(PointLight, falloff) == 60);

struct SpotLight
{
    OSK_STRUCT;
    int32_t instanceID;
    uint8_t shadow;
    uint8_t mode;
    uint8_t padding[2];
    Vector3 position;
    Quaternion orientation;
    LinearLightColor color;
    LinearLightColor indirectColor;
    float range;
    float sphereRadius;
    float coneAngle;
    float innerConeAngle;
    uint8_t falloff;
};
static_assert(offsetof(SpotLight, falloff) == 84);

struct RectangleLight
{
    OSK_STRUCT;
    int32_t instanceID;
    uint8_t shadow;
    uint8_t mode;
    uint8_t padding[2];
    Vector3 position;
    Quaternion orientation;
    LinearLightColor color;
    LinearLightColor indirectColor;
    float range;
    float width;
    float height;
    uint8_t falloff;
};
static_assert(offsetof(RectangleLight, falloff) == 80);

struct DiscLight
{
    OSK_STRUCT;
    int32_t instanceID;
    uint8_t shadow;
    uint8_t mode;
    uint8_t padding[2];
    Vector3 position;
    Quaternion orientation;
    LinearLightColor color;
    LinearLightColor indirectColor;
    float range;
    float radius;
    uint8_t falloff;
};
static_assert(offsetof(DiscLight, falloff) == 76);

struct LightDataGI
{
    OSK_STRUCT;
    int32_t instanceID;
    LinearLightColor color;
    LinearLightColor indirectColor;
    Quaternion orientation;
    Vector3 position;
    float range;
    float coneAngle;
    float innerConeAngle;
    float shape0;
    float shape1;
    uint8_t type; // 0 directional, 1 point, 2 spot, 3 rectangle, 4 disc
    uint8_t mode;
    uint8_t shadow;
    uint8_t falloff;

    void Init(DirectionalLight light);
    void InitPoint(PointLight light);
    void InitSpot(SpotLight light);
    void InitRectangle(RectangleLight light);
    void InitDisc(DiscLight light);
    // A record of a light whose type has no conversion: its ID and mode 3.
    void InitNoBake(int32_t lightInstanceID);
};
static_assert(sizeof(LightDataGI) == 88, "the engine reads 88-byte records");
static_assert(offsetof(LightDataGI, mode) == 85);

struct LightExtraction : osk::Object
{
    OSK_CLASS(osk::Object);
    static DirectionalLight ExtractDirectional(Light* light);
    static PointLight ExtractPoint(Light* light);
    static SpotLight ExtractSpot(Light* light);
    static RectangleLight ExtractRectangle(Light* light);
    static DiscLight ExtractDisc(Light* light);
    static LinearLightColor ExtractIndirectColor(Light* light);
    static float ExtractInnerConeAngle(Light* light);
};
} // namespace TevraEngine::Experimental::GlobalIllumination
