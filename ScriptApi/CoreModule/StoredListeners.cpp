#include "ScriptApi/CoreModule/StoredListeners.h"
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include "ScriptApi/CoreModule/TevraEvent.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
constexpr uint16_t kPublic = osk::kMethodAttributePublic;
constexpr uint16_t kVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
constexpr uint16_t kAbstract = kVirtual | osk::kMethodAttributeAbstract;
constexpr uint32_t kSerializableClass = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;

// Type names written before the engine's classes moved into the core module name the engine's
// old assembly: their version, culture and key are dropped and the assembly becomes the module.
constexpr std::u16string_view kCutMarkers[] = {u", Version=", u", Culture=", u", PublicKeyToken="};
constexpr std::u16string_view kEngineAssemblyMarker = u", TevraEngine";
constexpr std::u16string_view kEngineAssemblySuffix = u", TevraEngine";
constexpr std::u16string_view kCoreModuleAssembly = u", TevraEngine.CoreModule";
constexpr std::string_view kCoreModuleQualifier =
    ", TevraEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

osk::Class* s_StoredArgument = nullptr;
osk::Class* s_StoredListener = nullptr;
osk::Class* s_StoredListenerGroup = nullptr;
osk::Class* s_ListenerList = nullptr;
osk::Class* s_CallbackReceiver = nullptr;

TevraEngine::Object* EngineObjectAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<TevraEngine::Object**>(osk::ListElementAddress(list, index));
}

bool IsAlive(TevraEngine::Object* object)
{
    return TevraEngine::Object::op_Inequality(object, nullptr);
}

// The read accessors of the stored argument's fields.
template <auto Field>
osk::Object* StoredArgumentField(const osk::Method* method, void* self, void**)
{
    return osk::detail::ResultOf(method, static_cast<StoredArgument*>(self)->*Field);
}

BoundArgumentCall* NewBoundCall(osk::Class* argument, osk::Object* target, osk::Object* method, void* value)
{
    BoundArgumentCall* call = static_cast<BoundArgumentCall*>(osk::AllocateObject(GetBoundArgumentCallClass(argument)));
    BoundArgumentCall::Ctor(call, target, method, value);
    return call;
}
} // namespace

osk::Class* GetSerializationCallbackReceiverClass()
{
    return s_CallbackReceiver;
}

osk::Class* StoredArgument::GetClass()
{
    return s_StoredArgument;
}

void StoredArgument::Ctor(StoredArgument*) {}

void StoredArgument::OnBeforeSerialize(StoredArgument* self)
{
    TidyTypeName(self);
}

void StoredArgument::OnAfterDeserialize(StoredArgument* self)
{
    TidyTypeName(self);
}

void StoredArgument::TidyTypeName(StoredArgument* self)
{
    if (self->m_ObjectArgumentAssemblyTypeName == nullptr || self->m_ObjectArgumentAssemblyTypeName->length == 0)
        return;
    std::u16string name(osk::ToView(self->m_ObjectArgumentAssemblyTypeName));
    size_t cut = 2147483647;
    for (std::u16string_view marker : kCutMarkers)
    {
        const size_t found = name.find(marker);
        if (found != std::u16string::npos && found < cut)
            cut = found;
    }
    if (cut != 2147483647)
        name.resize(cut);
    const size_t engine = name.find(kEngineAssemblyMarker);
    if (engine != std::u16string::npos && name.size() >= kEngineAssemblySuffix.size() &&
        std::u16string_view(name).substr(name.size() - kEngineAssemblySuffix.size()) == kEngineAssemblySuffix)
        name = name.substr(0, engine) + std::u16string(kCoreModuleAssembly);
    if (name != osk::ToView(self->m_ObjectArgumentAssemblyTypeName))
        osk::StoreReference(&self->m_ObjectArgumentAssemblyTypeName, osk::NewStringUtf16(name.data(), name.size()));
}

osk::Class* StoredArgument::ResolveArgumentClass(StoredArgument* self)
{
    osk::Class* argument = TevraEngine::Object::GetClass();
    osk::String* typeName = NullChecked(self)->m_ObjectArgumentAssemblyTypeName;
    if (typeName == nullptr || typeName->length == 0)
        return argument;
    const std::string name = osk::ToUtf8(typeName);
    osk::Class* found = nullptr;
    if (name.find(',') == std::string::npos)
        found = osk::FindClassByName(name + std::string(kCoreModuleQualifier));
    if (found == nullptr)
        found = osk::FindClassByName(name);
    return found != nullptr ? found : argument;
}

osk::Class* StoredListener::GetClass()
{
    return s_StoredListener;
}

void StoredListener::Ctor(StoredListener* self)
{
    self->m_Mode = kListenerEventDefined;
    StoredArgument* arguments = static_cast<StoredArgument*>(osk::AllocateObject(s_StoredArgument));
    StoredArgument::Ctor(arguments);
    osk::StoreReference(&self->m_Arguments, arguments);
    self->m_CallState = 2;
}

bool StoredListener::IsValid(StoredListener* self)
{
    return IsAlive(self->m_Target) && self->m_MethodName != nullptr && self->m_MethodName->length > 0;
}

ListenerCall* StoredListener::MakeRuntimeCall(StoredListener* self, TevraEventBase* event)
{
    if (self->m_CallState == 0 || event == nullptr)
        return nullptr;
    osk::Object* method = TevraEventBase::ResolveListenerMethod(event, self);
    if (method == nullptr)
        return nullptr;
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Object* target = self->m_Target;
    switch (self->m_Mode)
    {
        case kListenerEventDefined: return TevraEventBase::MakeEventCall(event, target, method);
        case kListenerVoid:
        {
            ActionListenerCall* call =
                static_cast<ActionListenerCall*>(osk::AllocateObject(ActionListenerCall::GetClass()));
            ActionListenerCall::Ctor(call, target, method);
            return call;
        }
        case kListenerObject: return MakeEngineObjectCall(target, method, self->m_Arguments);
        case kListenerInt: return NewBoundCall(c.int32, target, method, &NullChecked(self->m_Arguments)->m_IntArgument);
        case kListenerFloat:
            return NewBoundCall(c.single, target, method, &NullChecked(self->m_Arguments)->m_FloatArgument);
        case kListenerString:
            return NewBoundCall(c.string, target, method, NullChecked(self->m_Arguments)->m_StringArgument);
        case kListenerBool:
            return NewBoundCall(c.boolean, target, method, &NullChecked(self->m_Arguments)->m_BoolArgument);
        default: return nullptr;
    }
}

ListenerCall* StoredListener::MakeEngineObjectCall(osk::Object* target, osk::Object* method, StoredArgument* arguments)
{
    osk::Class* argument = StoredArgument::ResolveArgumentClass(arguments);
    osk::Class* callClass = osk::MakeGenericClass(GetBoundArgumentCallDefinition(), {argument});
    const osk::Method* constructor =
        osk::FindConstructor(callClass, {TevraEngine::Object::GetClass(), osk::GetMethodInfoClass(), argument});
    TevraEngine::Object* value = arguments->m_ObjectArgument;
    if (IsAlive(value) && !osk::IsSubclassOf(value->klass, argument, true))
        value = nullptr;
    osk::Object* constructorArguments[] = {target, method, value};
    osk::Object* call = osk::InvokeConstructor(constructor, constructorArguments, 3);
    return static_cast<ListenerCall*>(osk::IsInstance(call, ListenerCall::GetClass()));
}

osk::Class* StoredListenerGroup::GetClass()
{
    return s_StoredListenerGroup;
}

osk::Class* StoredListenerGroup::GetListenerListClass()
{
    return s_ListenerList;
}

void StoredListenerGroup::Ctor(StoredListenerGroup* self)
{
    osk::StoreReference(&self->m_Listeners, osk::NewList(s_ListenerList));
}

void StoredListenerGroup::AddRuntimeCalls(StoredListenerGroup* self, ListenerCallList* calls, TevraEventBase* event)
{
    osk::ListObject* listeners = NullChecked(self->m_Listeners);
    for (int32_t i = 0; i < listeners->size; ++i)
    {
        StoredListener* listener = reinterpret_cast<StoredListener*>(EngineObjectAt(listeners, i));
        if (listener == nullptr || !StoredListener::IsValid(listener))
            continue;
        ListenerCall* call = StoredListener::MakeRuntimeCall(listener, event);
        if (call != nullptr)
            ListenerCallList::AddStoredCall(calls, call);
    }
}

void DefineStoredListeners(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    const osk::Type* engineObject = osk::ByVal(TevraEngine::Object::GetClass());
    const uint16_t kStored = osk::kFieldAttributePublic;

    s_CallbackReceiver = osk::FindClass(&image, "TevraEngine", "ISerializationCallbackReceiver");
    if (s_CallbackReceiver == nullptr)
        s_CallbackReceiver =
            osk::ClassBuilder(image, "TevraEngine", "ISerializationCallbackReceiver", sizeof(osk::Object))
                .Interface()
                .Method("OnBeforeSerialize", nullptr, v, {}, kAbstract)
                .Method("OnAfterDeserialize", nullptr, v, {}, kAbstract)
                .Done();

    osk::Class* mode = osk::ClassBuilder(image, "TevraEngine.Events", "ListenerArgumentMode",
                                         static_cast<uint32_t>(osk::kObjectHeaderSize) + 4)
                           .Enum(c.int32)
                           .Done();

    typedef StoredArgument SA;
    s_StoredArgument =
        osk::ClassBuilder(image, "TevraEngine.Events", "StoredArgument", sizeof(StoredArgument))
            .Flags(kSerializableClass)
            .Implements(s_CallbackReceiver)
            .Field("objectArgument", engineObject, osk::OffsetOf(&SA::m_ObjectArgument), kStored)
            .Field("objectArgumentAssemblyTypeName", osk::ByVal(c.string),
                   osk::OffsetOf(&SA::m_ObjectArgumentAssemblyTypeName), kStored)
            .Field("intArgument", osk::ByVal(c.int32), osk::OffsetOf(&SA::m_IntArgument), kStored)
            .Field("floatArgument", osk::ByVal(c.single), osk::OffsetOf(&SA::m_FloatArgument), kStored)
            .Field("stringArgument", osk::ByVal(c.string), osk::OffsetOf(&SA::m_StringArgument), kStored)
            .Field("m_BoolArgument", osk::ByVal(c.boolean), osk::OffsetOf(&SA::m_BoolArgument), kStored)
            .Method(".ctor", &osk::InstanceInvoker<&SA::Ctor>::Invoke, v, {}, kPublic)
            .Method("OnBeforeSerialize", &osk::InstanceInvoker<&SA::OnBeforeSerialize>::Invoke, v, {}, kVirtual)
            .Method("OnAfterDeserialize", &osk::InstanceInvoker<&SA::OnAfterDeserialize>::Invoke, v, {}, kVirtual)
            .Method("TidyTypeName", &osk::InstanceInvoker<&SA::TidyTypeName>::Invoke, v, {}, kPublic)
            .Method("get_objectArgument", &StoredArgumentField<&SA::m_ObjectArgument>, engineObject, {}, kPublic)
            .Method("get_objectArgumentAssemblyTypeName", &StoredArgumentField<&SA::m_ObjectArgumentAssemblyTypeName>,
                    osk::ByVal(c.string), {}, kPublic)
            .Method("get_intArgument", &StoredArgumentField<&SA::m_IntArgument>, osk::ByVal(c.int32), {}, kPublic)
            .Method("get_floatArgument", &StoredArgumentField<&SA::m_FloatArgument>, osk::ByVal(c.single), {}, kPublic)
            .Method("get_stringArgument", &StoredArgumentField<&SA::m_StringArgument>, osk::ByVal(c.string), {},
                    kPublic)
            .Method("get_boolArgument", &StoredArgumentField<&SA::m_BoolArgument>, osk::ByVal(c.boolean), {}, kPublic)
            .Done();

    typedef StoredListener SL;
    s_StoredListener =
        osk::ClassBuilder(image, "TevraEngine.Events", "StoredListener", sizeof(StoredListener))
            .Flags(kSerializableClass)
            .Field("instance", engineObject, osk::OffsetOf(&SL::m_Target), kStored)
            .Field("methodName", osk::ByVal(c.string), osk::OffsetOf(&SL::m_MethodName), kStored)
            .Field("mode", osk::ByVal(mode), osk::OffsetOf(&SL::m_Mode), kStored)
            .Field("arguments", osk::ByVal(s_StoredArgument), osk::OffsetOf(&SL::m_Arguments), kStored)
            .Field("m_Enabled", osk::ByVal(c.int32), osk::OffsetOf(&SL::m_CallState), kStored)
            .Method(".ctor", &osk::InstanceInvoker<&SL::Ctor>::Invoke, v, {}, kPublic)
            .Method("IsValid", &osk::InstanceInvoker<&SL::IsValid>::Invoke, osk::ByVal(c.boolean), {}, kPublic)
            .Done();

    s_ListenerList = osk::GetListClass(s_StoredListener);
    typedef StoredListenerGroup SG;
    s_StoredListenerGroup =
        osk::ClassBuilder(image, "TevraEngine.Events", "StoredListenerGroup", sizeof(StoredListenerGroup))
            .Flags(kSerializableClass)
            .Field("m_Listeners", osk::ByVal(s_ListenerList), osk::OffsetOf(&SG::m_Listeners), kStored)
            .Method(".ctor", &osk::InstanceInvoker<&SG::Ctor>::Invoke, v, {}, kPublic)
            .Done();
}
} // namespace Events
} // namespace TevraEngine
