// The core module's value types and the static services over them, each a part of the module's
// image. Classes are defined after the classes their members name.
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/CoreModule/Vector4.h"

namespace TevraEngine
{
namespace
{
void DefineMathTypes(osk::Image& image)
{
    Vector3::Define(image);
    Vector2::Define(image);
    Vector4::Define(image);
    FloatLimits::Define(image);
    Mathf::Define(image);
    Color::Define(image);
    Color32::Define(image);
    Matrix4x4::Define(image);
    Quaternion::Define(image);
}

osk::ImageRegistration s_MathTypes(kCoreModuleImageName, &DefineMathTypes, kCoreModuleValueTypesPart);
} // namespace
} // namespace TevraEngine
