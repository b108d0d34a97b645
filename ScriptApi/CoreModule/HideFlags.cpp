#include "ScriptApi/CoreModule/HideFlags.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

const int32_t kValues[] = {0, 1, 2, 4, 8, 16, 32, 52, 61};
const char* const kNames[] = {"None",           "HideInHierarchy", "HideInInspector",       "DontSaveInEditor",
                              "NotEditable",    "DontSaveInBuild", "DontUnloadUnusedAsset", "DontSave",
                              "HideAndDontSave"};

void DefineHideFlags(osk::Image& image)
{
    osk::ClassBuilder builder(image, "TevraEngine", "HideFlags", sizeof(osk::Object) + 4);
    builder.Enum(osk::Corlib().int32).Sealed();
    const osk::Type* type = osk::ByVal(builder.GetClass());
    for (size_t i = 0; i < 9; ++i)
        builder.StaticField(kNames[i], type, const_cast<int32_t*>(&kValues[i]), osk::kEnumValueAttributes);
    s_Class = builder.Done();
}
osk::ImageRegistration s_HideFlagsPart(kCoreModuleImageName, &DefineHideFlags, kCoreModuleValueTypesPart);
} // namespace

osk::Class* GetHideFlagsClass()
{
    return s_Class;
}
} // namespace TevraEngine
