#include "ScriptApi/CoreModule/SendMessageOptions.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

const int32_t kValues[] = {0, 1};
const char* const kNames[] = {"RequireReceiver", "DontRequireReceiver"};

void DefineSendMessageOptions(osk::Image& image)
{
    osk::ClassBuilder builder(image, "TevraEngine", "SendMessageOptions", sizeof(osk::Object) + 4);
    builder.Enum(osk::Corlib().int32).Sealed();
    const osk::Type* type = osk::ByVal(builder.GetClass());
    for (size_t i = 0; i < 2; ++i)
        builder.StaticField(kNames[i], type, const_cast<int32_t*>(&kValues[i]), osk::kEnumValueAttributes);
    s_Class = builder.Done();
}
osk::ImageRegistration s_SendMessageOptionsPart(kCoreModuleImageName, &DefineSendMessageOptions,
                                                kCoreModuleValueTypesPart);
} // namespace

osk::Class* GetSendMessageOptionsClass()
{
    return s_Class;
}
} // namespace TevraEngine
