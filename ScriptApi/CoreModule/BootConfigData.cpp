#include "ScriptApi/CoreModule/BootConfigData.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

constexpr const char* kNullHandleMessage = "native handle can not be null";

void DefineBootConfigData(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    typedef BootConfigData B;
    osk::ClassBuilder builder(image, "TevraEngine", "BootConfigData", sizeof(B));
    const osk::Type* handle = osk::ByVal(c.intptr);
    s_Class = builder.Sealed()
                  .PointerFree()
                  .Field("m_NativeHandle", handle, osk::OffsetOf(&B::m_NativeHandle), osk::kFieldAttributePrivate)
                  .Method("WrapBootConfigData", &osk::StaticInvoker<&B::WrapBootConfigData>::Invoke,
                          osk::ByVal(builder.GetClass()), {{"nativeHandle", handle}},
                          osk::kMethodAttributePrivate | osk::kMethodAttributeStatic)
                  .Method(".ctor", &osk::InstanceInvoker<&B::Ctor>::Invoke, osk::ByVal(c.voidClass),
                          {{"nativeHandle", handle}}, osk::kMethodAttributePrivate)
                  .Done();
}
osk::ImageRegistration s_BootConfigDataPart(kCoreModuleImageName, &DefineBootConfigData, kCoreModuleServicesPart);
} // namespace

osk::Class* BootConfigData::GetClass()
{
    return s_Class;
}

BootConfigData* BootConfigData::WrapBootConfigData(intptr_t nativeHandle)
{
    BootConfigData* wrapper = static_cast<BootConfigData*>(osk::AllocateObject(GetClass()));
    Ctor(wrapper, nativeHandle);
    return wrapper;
}

void BootConfigData::Ctor(BootConfigData* self, intptr_t nativeHandle)
{
    // The base object constructor does nothing.
    if (nativeHandle == 0)
        RaiseArgumentException(kNullHandleMessage);
    self->m_NativeHandle = nativeHandle;
}
} // namespace TevraEngine
