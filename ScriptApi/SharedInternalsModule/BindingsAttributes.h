#pragma once
// The declarative binding attributes of the engine's script classes (namespace
// TevraEngine.Bindings): how a script member maps to native code. They are metadata for the
// binding generator; at run time one is built only when an attribute query asks for it. Each
// constructor runs the base attribute constructor (which does nothing) and stores its arguments;
// each field has a setter. A checked name raises System.ArgumentNullException for null and
// System.ArgumentException for an empty text, both naming the parameter.
#include <cstdint>
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace TevraEngine::Bindings
{
// The native header that declares what the member binds to ("Runtime/Math/AnimationCurve.bindings").
struct NativeHeaderAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> Header;

    static void Ctor(NativeHeaderAttribute* self, osk::String* header);
    static void set_Header(NativeHeaderAttribute* self, osk::String* value);
};

// The native method a script method calls ("RendererScripting::GetMaterial"), whether it is a
// free function, and whether it may run on any thread.
struct NativeMethodAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> Name;
    bool IsFreeFunction;
    bool IsThreadSafe;

    static void Ctor(NativeMethodAttribute* self);
    static void CtorWithName(NativeMethodAttribute* self, osk::String* name);
    static void CtorWithFreeFunction(NativeMethodAttribute* self, osk::String* name, bool isFreeFunction);
    static void CtorWithThreadSafe(NativeMethodAttribute* self, osk::String* name, bool isFreeFunction,
                                   bool isThreadSafe);
    static void set_Name(NativeMethodAttribute* self, osk::String* value);
    static void set_IsFreeFunction(NativeMethodAttribute* self, bool value);
    static void set_IsThreadSafe(NativeMethodAttribute* self, bool value);
};

// A native method that is always a free function ("AnimationCurveBindings::Internal_Destroy").
struct FreeFunctionAttribute : NativeMethodAttribute
{
    OSK_CLASS(NativeMethodAttribute);

    static void Ctor(FreeFunctionAttribute* self);
    static void CtorWithName(FreeFunctionAttribute* self, osk::String* name);
    static void CtorWithThreadSafe(FreeFunctionAttribute* self, osk::String* name, bool isThreadSafe);
};

// The native name of a field or property ("x", "width", "Near").
struct NativeNameAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> Name;

    static void Ctor(NativeNameAttribute* self, osk::String* name);
    static void set_Name(NativeNameAttribute* self, osk::String* value);
};

// The native type behind a script type: its header, code generation options and the name of
// an intermediate struct ("ScriptHumanBone").
struct NativeTypeAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> Header;
    osk::Ref<osk::String> IntermediateScriptingStructName;
    int32_t CodegenOptions;

    static void Ctor(NativeTypeAttribute* self);
    static void CtorWithOptions(NativeTypeAttribute* self, int32_t codegenOptions);
    static void CtorWithHeader(NativeTypeAttribute* self, osk::String* header);
    static void CtorWithStructName(NativeTypeAttribute* self, int32_t codegenOptions, osk::String* intermediateStructName);
    static void set_Header(NativeTypeAttribute* self, osk::String* value);
    static void set_IntermediateScriptingStructName(NativeTypeAttribute* self, osk::String* value);
    static void set_CodegenOptions(NativeTypeAttribute* self, int32_t value);
};

// The build condition under which the native side exists ("PLATFORM_IOS"); enabled once a
// condition is given.
struct NativeConditionalAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> Condition;
    bool Enabled;

    static void Ctor(NativeConditionalAttribute* self);
    static void CtorWithCondition(NativeConditionalAttribute* self, osk::String* condition);
    static void set_Condition(NativeConditionalAttribute* self, osk::String* value);
    static void set_Enabled(NativeConditionalAttribute* self, bool value);
};

// The native expression that reaches the instance a static member works on
// ("GetPhysicsManager().GetPhysicsQuery()") and how it is dereferenced.
struct StaticAccessorAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> Name;
    int32_t Type;

    static void Ctor(StaticAccessorAttribute* self, osk::String* name);
    static void CtorWithType(StaticAccessorAttribute* self, osk::String* name, int32_t type);
    static void set_Name(StaticAccessorAttribute* self, osk::String* value);
    static void set_Type(StaticAccessorAttribute* self, int32_t value);
};

// The native class of a script type and its declaration ("Rectf", "struct Rectf;").
struct NativeClassAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> QualifiedNativeName;
    osk::Ref<osk::String> Declaration;

    static void Ctor(NativeClassAttribute* self, osk::String* qualifiedName, osk::String* declaration);
    static void set_QualifiedNativeName(NativeClassAttribute* self, osk::String* value);
    static void set_Declaration(NativeClassAttribute* self, osk::String* value);
};

// A script struct passed as the native struct of that name ("ColorRGBAf"); the declaration is
// "struct " and the name.
struct NativeAsStructAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> StructName;
    osk::Ref<osk::String> Declaration;

    static void Ctor(NativeAsStructAttribute* self, osk::String* structName);
    static void set_StructName(NativeAsStructAttribute* self, osk::String* value);
    static void set_Declaration(NativeAsStructAttribute* self, osk::String* value);
};

// A native category ("playable") and the names that belong to it.
struct NativeCategoryAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> Category;
    osk::Ref<osk::Array> Names;

    static void Ctor(NativeCategoryAttribute* self, osk::String* category, osk::Array* names);
    static void set_Category(NativeCategoryAttribute* self, osk::String* value);
    static void set_Names(NativeCategoryAttribute* self, osk::Array* value);
};

// Flag markers: the native method may run on any thread, raises script exceptions itself, or
// refuses a null argument.
struct ThreadSafeAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    bool ThreadSafe;

    static void Ctor(ThreadSafeAttribute* self);
    static void set_ThreadSafe(ThreadSafeAttribute* self, bool value);
};

struct NativeThrowsAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    bool ThrowsException;

    static void Ctor(NativeThrowsAttribute* self);
    static void set_ThrowsException(NativeThrowsAttribute* self, bool value);
};

struct NotNullAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    bool IsNotNull;

    static void Ctor(NotNullAttribute* self);
    static void set_IsNotNull(NotNullAttribute* self, bool value);
};

// Plain markers: the member is bound for other script modules too, or not bound at all.
struct VisibleToOtherModulesAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    static void Ctor(VisibleToOtherModulesAttribute* self);
};

struct IgnoreAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    static void Ctor(IgnoreAttribute* self);
};
} // namespace TevraEngine::Bindings
