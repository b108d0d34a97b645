/*
 * Turns the listeners saved with an event into ListenerCall objects.
 * StoredListenerGroup::AddRuntimeCalls walks its list, passes over invalid entries and has
 * StoredListener::MakeRuntimeCall resolve the method and pick a kind of call by mode.
 * Engine-object arguments take a route of their own, by reflection, because their class is known
 * only from a stored type name. StoredArgument tidies that name around serialization, and
 * ResolveArgumentClass later looks it up.
 */
#include "ScriptApi/CoreModule/StoredListeners.h"
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include "ScriptApi/CoreModule/TevraEvent.h"

namespace TevraEngine
{
namespace Events
{
namespace
{
// Type names written before the engine's classes moved into the core module name the engine's
// old assembly: their version, culture and key are dropped and the assembly becomes the module.
constexpr std::u16string_view kCutMarkers[] = {u", Version=", u", Culture=", u", PublicKeyToken="};
constexpr std::u16string_view kEngineAssemblyMarker = u", TevraEngine";
constexpr std::u16string_view kEngineAssemblySuffix = u", TevraEngine";
constexpr std::u16string_view kCoreModuleAssembly = u", TevraEngine.CoreModule";
// Appended to a bare type name, this makes a full assembly-qualified name that points the lookup
// at the core module.
constexpr std::string_view kCoreModuleQualifier =
    ", TevraEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

TevraEngine::Object* EngineObjectAt(osk::ListObject* list, int32_t index)
{
    return *static_cast<TevraEngine::Object**>(osk::ListElementAddress(list, index));
}

// Leaves the decision to the engine object's own inequality operator; a plain pointer test would
// settle only the null case.
bool IsAlive(TevraEngine::Object* object)
{
    return TevraEngine::Object::op_Inequality(object, nullptr);
}

// The value follows the reflection convention: the address of the data for int, float and bool,
// the reference itself for a string. AllocateObject is followed by an explicit Ctor call, which
// sets the target, method and value.
BoundArgumentCall* NewBoundCall(osk::Class* argument, osk::Object* target, osk::Object* method, void* value)
{
    BoundArgumentCall* call = static_cast<BoundArgumentCall*>(osk::AllocateObject(GetBoundArgumentCallClass(argument)));
    BoundArgumentCall::Ctor(call, target, method, value);
    return call;
}
} // namespace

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
    // Means that no marker was found; a position counts only when it is smaller.
    size_t cut = 2147483647;
    for (std::u16string_view marker : kCutMarkers)
    {
        // The earliest marker wins, in whatever order the details stand, because everything from
        // the cut onwards is dropped.
        const size_t found = name.find(marker);
        if (found != std::u16string::npos && found < cut)
            cut = found;
    }
    if (cut != 2147483647)
        name.resize(cut);
    const size_t engine = name.find(kEngineAssemblyMarker);
    // The name must also end with the old assembly name. ", TevraEngine.UIModule" contains the
    // marker but does not end with it, so such a name is kept, as is one already moved to the core
    // module.
    if (engine != std::u16string::npos && name.size() >= kEngineAssemblySuffix.size() &&
        std::u16string_view(name).substr(name.size() - kEngineAssemblySuffix.size()) == kEngineAssemblySuffix)
        name = name.substr(0, engine) + std::u16string(kCoreModuleAssembly);
    // A new script string is made only when the text has changed.
    if (name != osk::ToView(self->m_ObjectArgumentAssemblyTypeName))
        osk::StoreReference(&self->m_ObjectArgumentAssemblyTypeName, osk::NewStringUtf16(name.data(), name.size()));
}

osk::Class* StoredArgument::ResolveArgumentClass(StoredArgument* self)
{
    osk::Class* argument = TevraEngine::Object::GetClass();
    osk::String* typeName = NullChecked(self)->m_ObjectArgumentAssemblyTypeName.Get();
    if (typeName == nullptr || typeName->length == 0)
        return argument;
    const std::string name = osk::ToUtf8(typeName);
    osk::Class* found = nullptr;
    // A comma is taken as the start of an assembly part. Such a name already says where to look,
    // so the core module qualifier is not added to it.
    if (name.find(',') == std::string::npos)
        found = osk::FindClassByName(name + std::string(kCoreModuleQualifier));
    if (found == nullptr)
        found = osk::FindClassByName(name);
    return found != nullptr ? found : argument;
}

void StoredListener::Ctor(StoredListener* self)
{
    self->m_Mode = kListenerEventDefined;
    StoredArgument* arguments = static_cast<StoredArgument*>(osk::AllocateObject(StoredArgument::GetClass()));
    StoredArgument::Ctor(arguments);
    osk::StoreReference(&self->m_Arguments, arguments);
    // MakeRuntimeCall tests the state against 0 only, so a new listener is enabled.
    self->m_CallState = 2;
}

bool StoredListener::IsValid(StoredListener* self)
{
    return IsAlive(self->m_Target) && self->m_MethodName != nullptr && self->m_MethodName->length > 0;
}

ListenerCall* StoredListener::MakeRuntimeCall(StoredListener* self, TevraEventBase* event)
{
    // A disabled listener is turned away before the method lookup, which saves the reflection
    // work.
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
        // The arguments are passed on unchecked here; ResolveArgumentClass checks them for null
        // before MakeEngineObjectCall reads the stored object.
        case kListenerObject: return MakeEngineObjectCall(target, method, self->m_Arguments);
        // NullChecked has to come before the field's address is taken, since an address formed
        // from a null object would itself no longer be null.
        case kListenerInt: return NewBoundCall(c.int32, target, method, &NullChecked(self->m_Arguments.Get())->m_IntArgument);
        case kListenerFloat:
            return NewBoundCall(c.single, target, method, &NullChecked(self->m_Arguments.Get())->m_FloatArgument);
        case kListenerString:
            return NewBoundCall(c.string, target, method, NullChecked(self->m_Arguments.Get())->m_StringArgument);
        case kListenerBool:
            return NewBoundCall(c.boolean, target, method, &NullChecked(self->m_Arguments.Get())->m_BoolArgument);
        // m_Mode is a plain int32_t, so it can hold a number outside the enumeration; that
        // listener gets no call and AddRuntimeCalls passes over it.
        default: return nullptr;
    }
}

ListenerCall* StoredListener::MakeEngineObjectCall(osk::Object* target, osk::Object* method, StoredArgument* arguments)
{
    osk::Class* argument = StoredArgument::ResolveArgumentClass(arguments);
    osk::Class* callClass = osk::MakeGenericClass(GetBoundArgumentCallDefinition(), {argument});
    // The constructor is looked up by its exact parameter list: target, method and the closed
    // argument class. A change to that constructor's signature has to be repeated here.
    const osk::Method* constructor =
        osk::FindConstructor(callClass, {TevraEngine::Object::GetClass(), osk::GetMethodInfoClass(), argument});
    TevraEngine::Object* value = arguments->m_ObjectArgument;
    // Replaces a live object of the wrong class by null, so the typed constructor never gets a
    // mismatched reference. A value that is null or no longer alive skips the class test and is
    // passed as it is.
    if (IsAlive(value) && !osk::IsSubclassOf(value->klass, argument, true))
        value = nullptr;
    osk::Object* constructorArguments[] = {target, method, value};
    osk::Object* call = osk::InvokeConstructor(constructor, constructorArguments, 3);
    return static_cast<ListenerCall*>(osk::IsInstance(call, ListenerCall::GetClass()));
}

osk::Class* StoredListenerGroup::GetListenerListClass()
{
    return osk::GetListClass(StoredListener::GetClass());
}

void StoredListenerGroup::Ctor(StoredListenerGroup* self)
{
    // Gives a new group an empty list, so that AddRuntimeCalls finds something to walk.
    osk::StoreReference(&self->m_Listeners, osk::NewList(GetListenerListClass()));
}

void StoredListenerGroup::AddRuntimeCalls(StoredListenerGroup* self, ListenerCallList* calls, TevraEventBase* event)
{
    osk::ListObject* listeners = NullChecked(self->m_Listeners.Get());
    for (int32_t i = 0; i < listeners->size; ++i)
    {
        StoredListener* listener = reinterpret_cast<StoredListener*>(EngineObjectAt(listeners, i));
        // The null test stands first because IsValid reads the listener's fields.
        if (listener == nullptr || !StoredListener::IsValid(listener))
            continue;
        ListenerCall* call = StoredListener::MakeRuntimeCall(listener, event);
        // A listener without a call is left out and the rest still run, so the call list can be
        // shorter than the stored one.
        if (call != nullptr)
            ListenerCallList::AddStoredCall(calls, call);
    }
}

OSK_DEFINE_CLASS(ISerializationCallbackReceiver, kCoreModuleImageName, "TevraEngine")
{
    d.Interface();
    OSK_ABSTRACT(OnBeforeSerialize);
    OSK_ABSTRACT(OnAfterDeserialize);
}

OSK_DEFINE_ENUM(ListenerArgumentMode, kCoreModuleImageName, "TevraEngine.Events")
{
}

OSK_DEFINE_CLASS(StoredArgument, kCoreModuleImageName, "TevraEngine.Events")
{
    using osk::kReceiverFirst;
    using osk::kVirtual;
    d.Serializable().Implements<ISerializationCallbackReceiver>();
    // These script names are written out because they differ from the C++ members; OSK_FIELD takes
    // the member's own name, as for m_BoolArgument.
    d.Field("objectArgument", &StoredArgument::m_ObjectArgument);
    d.Field("objectArgumentAssemblyTypeName", &StoredArgument::m_ObjectArgumentAssemblyTypeName);
    d.Field("intArgument", &StoredArgument::m_IntArgument);
    d.Field("floatArgument", &StoredArgument::m_FloatArgument);
    d.Field("stringArgument", &StoredArgument::m_StringArgument);
    OSK_FIELD(m_BoolArgument);
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    // Virtual so that the two methods can implement the abstract ones of
    // ISerializationCallbackReceiver.
    OSK_METHOD(OnBeforeSerialize, kReceiverFirst, kVirtual);
    OSK_METHOD(OnAfterDeserialize, kReceiverFirst, kVirtual);
    OSK_METHOD(TidyTypeName, kReceiverFirst);
    OSK_METHOD(get_objectArgument, kReceiverFirst);
    OSK_METHOD(get_objectArgumentAssemblyTypeName, kReceiverFirst);
    OSK_METHOD(get_intArgument, kReceiverFirst);
    OSK_METHOD(get_floatArgument, kReceiverFirst);
    OSK_METHOD(get_stringArgument, kReceiverFirst);
    OSK_METHOD(get_boolArgument, kReceiverFirst);
}

OSK_DEFINE_CLASS(StoredListener, kCoreModuleImageName, "TevraEngine.Events")
{
    d.Serializable();
    d.Field("instance", &StoredListener::m_Target);
    d.Field("methodName", &StoredListener::m_MethodName);
    // The member is an int32_t in C++, so the enumeration that script code sees as its type is
    // named here.
    d.Field("mode", &StoredListener::m_Mode, osk::TypeIs(&GetListenerArgumentModeClass));
    d.Field("arguments", &StoredListener::m_Arguments);
    d.Field("m_Enabled", &StoredListener::m_CallState);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(IsValid, osk::kReceiverFirst);
    OSK_METHOD(MakeRuntimeCall, osk::kReceiverFirst, "theEvent");
    OSK_METHOD(MakeEngineObjectCall, "target", osk::Param("method", &osk::GetMethodInfoClass), "arguments");
}

OSK_DEFINE_CLASS(StoredListenerGroup, kCoreModuleImageName, "TevraEngine.Events")
{
    d.Serializable();
    OSK_FIELD(m_Listeners, osk::TypeIs(&StoredListenerGroup::GetListenerListClass));
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(AddRuntimeCalls, osk::kReceiverFirst, "calls", "theEvent");
}
} // namespace Events
} // namespace TevraEngine
