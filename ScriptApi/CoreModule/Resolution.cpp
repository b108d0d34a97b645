#include "ScriptApi/CoreModule/Resolution.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
osk::Class* Resolution::s_Class = nullptr;

namespace
{
constexpr const char* kFormat = "{0} x {1} @ {2}Hz";

void DefineResolution(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* int32 = osk::ByVal(c.int32);
    Resolution::s_Class =
        osk::ClassBuilder(image, "TevraEngine", "Resolution", sizeof(osk::Object) + sizeof(Resolution))
            .ValueType(sizeof(Resolution))
            .PointerFree()
            .Sealed()
            .Field("m_Width", int32, sizeof(osk::Object) + 0, osk::kFieldAttributePrivate)
            .Field("m_Height", int32, sizeof(osk::Object) + 4, osk::kFieldAttributePrivate)
            .Field("m_RefreshRate", int32, sizeof(osk::Object) + 8, osk::kFieldAttributePrivate)
            .Method("ToString", &osk::InstanceInvoker<&Resolution::ToString>::Invoke, osk::ByVal(c.string), {},
                    osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
            .Done();
}
osk::ImageRegistration s_ResolutionPart(kCoreModuleImageName, &DefineResolution, kCoreModuleValueTypesPart);
} // namespace

osk::String* Resolution::ToString(const Resolution* self)
{
    return FormatInts(kFormat, {self->m_Width, self->m_Height, self->m_RefreshRate});
}
} // namespace TevraEngine
