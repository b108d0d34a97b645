#pragma once
// The class library's reflection lookups as compiled code and the library's own methods use
// them: methods found by name, binding flags and parameter types, types found by their
// assembly-qualified names, constructed generic classes, and constructors found and invoked.
//
//   osk::Class* argument = osk::FindClassByName("TevraEngine.GameObject, TevraEngine.CoreModule");
//   const osk::Method* method = osk::FindMethod(target->klass, "OnHit",
//       osk::kBindingInstance | osk::kBindingPublic | osk::kBindingNonPublic, &types);
#include <cstdint>
#include <string_view>
#include <vector>
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace osk
{
// System.Reflection.BindingFlags.
enum BindingFlags : int32_t
{
    kBindingDeclaredOnly = 0x2,
    kBindingInstance = 0x4,
    kBindingStatic = 0x8,
    kBindingPublic = 0x10,
    kBindingNonPublic = 0x20,
};

// The primitive classes: Boolean, Char, the integers, IntPtr, UIntPtr, Single and Double.
bool IsPrimitiveClass(const Class* klass);

// Type.GetMethod(name, flags, binder: null, types, modifiers: null). The class's own methods of
// every access the flags admit, then the non-private ones of its bases (unless flags hold
// DeclaredOnly). With parameter types, a method matches when it takes that many and each given
// type can be passed to its parameter (by-reference parameters need the same class); a method of
// exactly those types wins over one that only accepts them, and a nearer class over its bases.
// Without parameter types (null), the name alone; several such methods raise
// System.Reflection.AmbiguousMatchException. Null when nothing matches.
const Method* FindMethod(const Class* klass, std::string_view name, int32_t flags,
                         const std::vector<Class*>* parameterTypes);

// Type.GetType(name, throwOnError: false): "Namespace.Name" (nested classes after "+"),
// optionally followed by ", Assembly" and assembly attributes that are ignored. Without an
// assembly part the class library is searched. Null when nothing has that name.
Class* FindClassByName(std::string_view assemblyQualifiedName);

// Type.MakeGenericType: the constructed class of a generic definition. A class that is no
// definition, or one whose instances cannot be made at run time, raises
// System.InvalidOperationException; the wrong number of arguments or a null one raises
// System.ArgumentException.
Class* MakeGenericClass(Class* definition, const std::vector<Class*>& arguments);
// How many type parameters a definition has (from the "`N" of its name); 0 for other classes.
int32_t GetGenericParameterCount(const Class* definition);

// Type.GetConstructor(types): the public instance constructor of exactly those parameter types,
// or null.
const Method* FindConstructor(const Class* klass, const std::vector<Class*>& parameterTypes);
// ConstructorInfo.Invoke(parameters): a new instance of the constructor's class, constructed
// with the arguments converted as reflection does (InvokeConvertArgs). An exception the
// constructor raises comes wrapped in System.Reflection.TargetInvocationException.
Object* InvokeConstructor(const Method* constructor, Object** args, int32_t count);

// What a reflected call that failed raises: argument-check exceptions (parameter count, argument
// type) as they are, anything the called method raised wrapped in
// System.Reflection.TargetInvocationException.
[[noreturn]] void RaiseInvocationFailure(Object* exception);

// Reflection's constructor objects (System.Reflection.ConstructorInfo): the method they stand
// for is read with GetMethodOfMethodInfo.
Object* NewConstructorInfoObject(const Method* constructor);
Class* GetConstructorInfoClass();
// System.Diagnostics.StackTrace of the calling thread's frames, without the innermost
// skipFrames of them (the runtime keeps no file information: frames have none).
Object* NewStackTrace(int32_t skipFrames);
// The frames of such a trace, innermost first; null for an index outside it or a frame without
// method.
int32_t GetStackTraceFrameCount(Object* stackTrace);
const Method* GetStackTraceFrameMethod(Object* stackTrace, int32_t index);
} // namespace osk
