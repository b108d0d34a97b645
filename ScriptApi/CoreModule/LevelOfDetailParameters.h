#pragma once
// TevraEngine.Rendering.LevelOfDetailParameters: what level-of-detail selection knows of the
// camera that culls, laid out as the engine's record (the engine hands its own by address).
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
namespace Rendering
{
struct LevelOfDetailParameters
{
    OSK_STRUCT;
    int32_t m_IsOrthographic;
    Vector3 m_CameraPosition;
    float m_FieldOfView;
    float m_OrthoSize;
    int32_t m_CameraPixelHeight;

    bool get_isOrthographic() const { return m_IsOrthographic != 0; }
    Vector3 get_cameraPosition() const { return m_CameraPosition; }
    float get_fieldOfView() const { return m_FieldOfView; }
    float get_orthoSize() const { return m_OrthoSize; }
    int32_t get_cameraPixelHeight() const { return m_CameraPixelHeight; }

    // Exact positions; field of view and size as floats, where a NaN equals a NaN.
    bool Equals(LevelOfDetailParameters other) const;
    // Only a boxed LevelOfDetailParameters can be equal.
    bool EqualsObject(osk::Object* other) const;
    int32_t GetHashCode() const;
    static bool op_Equality(LevelOfDetailParameters a, LevelOfDetailParameters b) { return a.Equals(b); }
    static bool op_Inequality(LevelOfDetailParameters a, LevelOfDetailParameters b) { return !a.Equals(b); }
};
static_assert(sizeof(LevelOfDetailParameters) == 28, "the engine's level-of-detail record is 28 bytes");
} // namespace Rendering
} // namespace TevraEngine
