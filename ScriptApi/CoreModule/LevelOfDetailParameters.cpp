/*
 * Gives the camera record value equality and a matching hash, and registers it for scripts. The
 * boxed comparison and both operators end in the typed Equals, so a change to equality belongs
 * there, and GetHashCode has to follow it.
 */
#include "ScriptApi/CoreModule/LevelOfDetailParameters.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
namespace Rendering
{
bool LevelOfDetailParameters::Equals(LevelOfDetailParameters other) const
{
    // The orthographic flag is compared as a raw integer, so 1 and 2 differ here although
    // get_isOrthographic returns true for both.
    return m_IsOrthographic == other.m_IsOrthographic && m_CameraPosition.x == other.m_CameraPosition.x &&
           m_CameraPosition.y == other.m_CameraPosition.y && m_CameraPosition.z == other.m_CameraPosition.z &&
           FloatEquals(m_FieldOfView, other.m_FieldOfView) && FloatEquals(m_OrthoSize, other.m_OrthoSize) &&
           m_CameraPixelHeight == other.m_CameraPixelHeight;
}

bool LevelOfDetailParameters::EqualsObject(osk::Object* other) const
{
    // The class check has to come before the cast below, which reads the unboxed bytes as this
    // record.
    if (!IsBoxOf(other, GetClass()))
        return false;
    return Equals(*static_cast<const LevelOfDetailParameters*>(osk::Unbox(other)));
}

int32_t LevelOfDetailParameters::GetHashCode() const
{
    // Wrapping 32-bit arithmetic, as script code computes it.
    uint32_t hash = static_cast<uint32_t>(m_IsOrthographic);
    // The order of the parts matters, because each step multiplies the hash so far by 397 before
    // mixing in the next. With a flag of 1, the first step gives 397 xor the position's hash.
    for (int32_t part : {m_CameraPosition.GetHashCode(), FloatHash(m_FieldOfView), FloatHash(m_OrthoSize),
                         m_CameraPixelHeight})
        hash = (hash * 397u) ^ static_cast<uint32_t>(part);
    return static_cast<int32_t>(hash);
}

OSK_DEFINE_CLASS(LevelOfDetailParameters, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    d.Sealed();
    OSK_FIELD(m_IsOrthographic, kPrivate);
    OSK_FIELD(m_CameraPosition, kPrivate);
    OSK_FIELD(m_FieldOfView, kPrivate);
    OSK_FIELD(m_OrthoSize, kPrivate);
    OSK_FIELD(m_CameraPixelHeight, kPrivate);
    OSK_METHOD(get_isOrthographic);
    OSK_METHOD(get_cameraPosition);
    OSK_METHOD(get_fieldOfView);
    OSK_METHOD(get_orthoSize);
    OSK_METHOD(get_cameraPixelHeight);
    OSK_METHOD(Equals, "other");
    OSK_METHOD_NAMED("Equals", EqualsObject, "obj", osk::kVirtual);
    OSK_METHOD(GetHashCode, osk::kVirtual);
    OSK_METHOD(op_Equality, "a", "b");
    OSK_METHOD(op_Inequality, "a", "b");
}
} // namespace Rendering
} // namespace TevraEngine
