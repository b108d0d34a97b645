/*
 * Gives scripts their material operations by forwarding each one to an engine function that is
 * looked up by its full signature text. Accessors that take a name turn it into a property ID
 * first and then reach the same engine calls as those that take an ID; the main colour and main
 * texture accessors do this with fixed names. Colours and vectors cross to the engine by address,
 * objects by pointer. The constructors set up the base object before the engine call that fills in
 * the material.
 */
#include "ScriptApi/CoreModule/Material.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kMainColorName = "_Color";
constexpr const char* kMainTextureName = "_MainTex";

// Each text is the key by which the engine function is found, and the template argument is the C++
// type it is then called through. Nothing here compares the two, so a change to one has to be
// matched by hand in the other.
InternalCall<void (*)(osk::Object*, osk::Object*)>
    s_CreateWithShader("TevraEngine.Material::CreateWithShader(TevraEngine.Material,TevraEngine.Shader)");
InternalCall<void (*)(osk::Object*, osk::Object*)>
    s_CreateWithMaterial("TevraEngine.Material::CreateWithMaterial(TevraEngine.Material,TevraEngine.Material)");
InternalCall<void (*)(osk::Object*)> s_CreateWithString("TevraEngine.Material::CreateWithString(TevraEngine.Material)");
// The colour and vector functions take the value by address: a writable pointer where the engine
// fills it in, a const one where it only reads.
InternalCall<void (*)(osk::Object*, int32_t, void*)>
    s_MaterialGetColor("TevraEngine.Material::GetColorImpl_Injected(System.Int32,TevraEngine.Color&)");
InternalCall<void (*)(osk::Object*, int32_t, const void*)>
    s_SetColor("TevraEngine.Material::SetColorImpl_Injected(System.Int32,TevraEngine.Color&)");
InternalCall<osk::Object* (*)(osk::Object*, int32_t)> s_GetTexture("TevraEngine.Material::GetTextureImpl(System.Int32)");
InternalCall<void (*)(osk::Object*, int32_t, osk::Object*)>
    s_SetTexture("TevraEngine.Material::SetTextureImpl(System.Int32,TevraEngine.Texture)");
InternalCall<void (*)(osk::Object*, int32_t, void*)> s_GetScaleAndOffset(
    "TevraEngine.Material::GetTextureScaleAndOffsetImpl_Injected(System.Int32,TevraEngine.Vector4&)");
InternalCall<void (*)(osk::Object*, int32_t, const void*)>
    s_SetOffset("TevraEngine.Material::SetTextureOffsetImpl_Injected(System.Int32,TevraEngine.Vector2&)");

// For the fixed C names above; it makes a script string on each call because PropertyToID takes
// one.
int32_t IdOf(const char* name)
{
    return Shader::PropertyToID(osk::NewString(name));
}
} // namespace

// The class constructor check and the base constructor come before the engine call, so the engine
// is handed an object whose base part has already been constructed. The other two constructors
// keep the same order.
void Material::CtorWithShader(Material* self, Shader* shader)
{
    RunClassConstructorCheck(Object::GetClass());
    Object::Ctor(self);
    s_CreateWithShader.Resolve()(self, shader);
}

void Material::CtorWithMaterial(Material* self, Material* source)
{
    RunClassConstructorCheck(Object::GetClass());
    Object::Ctor(self);
    s_CreateWithMaterial.Resolve()(self, source);
}

void Material::CtorWithString(Material* self, osk::String*)
{
    RunClassConstructorCheck(Object::GetClass());
    Object::Ctor(self);
    s_CreateWithString.Resolve()(self);
}

Color Material::GetColorById(Material* self, int32_t nameID)
{
    Color color;
    // The engine delivers the colour through the pointer, so the local is zeroed first and never
    // holds stray stack bytes, even where the engine leaves it unwritten.
    std::memset(&color, 0, sizeof(color));
    s_MaterialGetColor.Resolve()(self, nameID, &color);
    return color;
}

Color Material::GetColor(Material* self, osk::String* name)
{
    return GetColorById(self, Shader::PropertyToID(name));
}

void Material::SetColorById(Material* self, int32_t nameID, Color value)
{
    // The address is that of this call's own copy of the colour, so it is valid only until the
    // call returns.
    s_SetColor.Resolve()(self, nameID, &value);
}

void Material::SetColor(Material* self, osk::String* name, Color value)
{
    SetColorById(self, Shader::PropertyToID(name), value);
}

Color Material::get_color(Material* self)
{
    return GetColorById(self, IdOf(kMainColorName));
}

void Material::set_color(Material* self, Color value)
{
    SetColorById(self, IdOf(kMainColorName), value);
}

Texture* Material::GetTexture(Material* self, osk::String* name)
{
    // The cast is unchecked: it rests on the engine function returning a texture or null, and null
    // stays null.
    return static_cast<Texture*>(s_GetTexture.Resolve()(self, Shader::PropertyToID(name)));
}

void Material::SetTexture(Material* self, osk::String* name, Texture* value)
{
    s_SetTexture.Resolve()(self, Shader::PropertyToID(name), value);
}

Texture* Material::get_mainTexture(Material* self)
{
    // Goes through the name overload, where the main colour uses IdOf and the ID overload; either
    // way the name is converted once per call.
    return GetTexture(self, osk::NewString(kMainTextureName));
}

void Material::set_mainTexture(Material* self, Texture* value)
{
    SetTexture(self, osk::NewString(kMainTextureName), value);
}

Vector4 Material::GetTextureScaleAndOffset(Material* self, int32_t nameID)
{
    // One engine call returns four floats: the scale in x and y, the offset in z and w.
    Vector4 value;
    std::memset(&value, 0, sizeof(value));
    s_GetScaleAndOffset.Resolve()(self, nameID, &value);
    return value;
}

Vector2 Material::GetTextureOffsetById(Material* self, int32_t nameID)
{
    const Vector4 scaleAndOffset = GetTextureScaleAndOffset(self, nameID);
    // A scale and offset of (2, 2, 0.5, 0.25) gives the offset (0.5, 0.25); the scale is fetched
    // with it and dropped.
    return Vector2{scaleAndOffset.z, scaleAndOffset.w};
}

Vector2 Material::GetTextureOffset(Material* self, osk::String* name)
{
    return GetTextureOffsetById(self, Shader::PropertyToID(name));
}

void Material::SetTextureOffsetById(Material* self, int32_t nameID, Vector2 value)
{
    // Setting has an engine call of its own that takes just the two offset floats, so the scale
    // need not be read first and passed back.
    s_SetOffset.Resolve()(self, nameID, &value);
}

void Material::SetTextureOffset(Material* self, osk::String* name, Vector2 value)
{
    SetTextureOffsetById(self, Shader::PropertyToID(name), value);
}

Vector2 Material::get_mainTextureOffset(Material* self)
{
    return GetTextureOffsetById(self, IdOf(kMainTextureName));
}

void Material::set_mainTextureOffset(Material* self, Vector2 value)
{
    SetTextureOffsetById(self, IdOf(kMainTextureName), value);
}

OSK_DEFINE_CLASS(Material, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    // The three constructors share one script name and differ by parameter type. The functions are
    // static in C++ with the object as their first argument, which kReceiverFirst tells the
    // registration.
    OSK_METHOD_NAMED(".ctor", CtorWithShader, "shader", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithMaterial, "source", kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithString, "contents", kReceiverFirst);
    // Script code sees two overloads called GetColor; the ById suffix exists only in C++. The same
    // pairing is used for SetColor, GetTextureOffset and SetTextureOffset.
    OSK_METHOD_NAMED("GetColor", GetColorById, "nameID", kReceiverFirst);
    OSK_METHOD(GetColor, "name", kReceiverFirst);
    OSK_METHOD_NAMED("SetColor", SetColorById, "nameID", "value", kReceiverFirst);
    OSK_METHOD(SetColor, "name", "value", kReceiverFirst);
    OSK_METHOD(get_color, kReceiverFirst);
    OSK_METHOD(set_color, "value", kReceiverFirst);
    OSK_METHOD(GetTexture, "name", kReceiverFirst);
    OSK_METHOD(SetTexture, "name", "value", kReceiverFirst);
    OSK_METHOD(get_mainTexture, kReceiverFirst);
    OSK_METHOD(set_mainTexture, "value", kReceiverFirst);
    OSK_METHOD(GetTextureScaleAndOffset, "nameID", kReceiverFirst, osk::kPrivate);
    OSK_METHOD_NAMED("GetTextureOffset", GetTextureOffsetById, "nameID", kReceiverFirst);
    OSK_METHOD(GetTextureOffset, "name", kReceiverFirst);
    OSK_METHOD_NAMED("SetTextureOffset", SetTextureOffsetById, "nameID", "value", kReceiverFirst);
    OSK_METHOD(SetTextureOffset, "name", "value", kReceiverFirst);
    OSK_METHOD(get_mainTextureOffset, kReceiverFirst);
    OSK_METHOD(set_mainTextureOffset, "value", kReceiverFirst);
}
} // namespace TevraEngine
