#include "ScriptApi/CoreModule/LogType.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_LogTypeClass = nullptr;
osk::Class* s_LogOptionClass = nullptr;

const int32_t kLogTypeValues[] = {0, 1, 2, 3, 4};
const int32_t kLogOptionValues[] = {0, 1};

void DefineLogTypes(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder logType(image, "TevraEngine", "LogType", sizeof(osk::Object) + 4);
    logType.Enum(c.int32).Sealed();
    const osk::Type* logTypeType = osk::ByVal(logType.GetClass());
    const char* const typeNames[] = {"Error", "Assert", "Warning", "Log", "Exception"};
    for (size_t i = 0; i < 5; ++i)
        logType.StaticField(typeNames[i], logTypeType, const_cast<int32_t*>(&kLogTypeValues[i]),
                            osk::kEnumValueAttributes);
    s_LogTypeClass = logType.Done();

    osk::ClassBuilder logOption(image, "TevraEngine", "LogOption", sizeof(osk::Object) + 4);
    logOption.Enum(c.int32).Sealed();
    const osk::Type* logOptionType = osk::ByVal(logOption.GetClass());
    logOption.StaticField("None", logOptionType, const_cast<int32_t*>(&kLogOptionValues[0]), osk::kEnumValueAttributes)
        .StaticField("NoStacktrace", logOptionType, const_cast<int32_t*>(&kLogOptionValues[1]),
                     osk::kEnumValueAttributes);
    s_LogOptionClass = logOption.Done();
}
osk::ImageRegistration s_LogTypesPart(kCoreModuleImageName, &DefineLogTypes, kCoreModuleValueTypesPart);
} // namespace

osk::Class* GetLogTypeClass()
{
    return s_LogTypeClass;
}

osk::Class* GetLogOptionClass()
{
    return s_LogOptionClass;
}
} // namespace TevraEngine
