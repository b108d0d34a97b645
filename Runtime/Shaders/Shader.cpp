#include "Runtime/Shaders/Shader.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/EngineInitialization.h"

namespace
{
const char* const kErrorShaderName = "Internal-ErrorShader.shader";
const char* const kClearShaderName = "Internal-Clear.shader";

Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;

Shader* FindBuiltinShader(const char* name)
{
    return static_cast<Shader*>(GetBuiltinResources().GetResource(TypeOf<Shader>(), name));
}

void LoadErrorShader()
{
    Shader::LoadDefault();
}

// The engine's graphics start-up loads the error shader and its clean-up forgets the built-in
// shaders from the moment the class is set up.
void InitializeShaderClass()
{
    SetErrorShaderCalls(&LoadErrorShader, &Shader::UnloadDefault);
}

void CleanupShaderClass()
{
    Shader::UnloadDefault();
    SetErrorShaderCalls(nullptr, nullptr);
}
} // namespace

Shader::Shader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Shader::~Shader() = default;

void Shader::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
}

Shader* Shader::GetDefault()
{
    if (s_ErrorShader == nullptr)
        s_ErrorShader = FindBuiltinShader(kErrorShaderName);
    return s_ErrorShader;
}

Shader* Shader::GetDefaultCached()
{
    return s_ErrorShader;
}

Shader* Shader::LoadDefault()
{
    return GetDefault();
}

Shader* Shader::GetClearShader()
{
    if (s_ClearShader == nullptr)
        s_ClearShader = FindBuiltinShader(kClearShaderName);
    return s_ClearShader;
}

void Shader::UnloadDefault()
{
    s_ErrorShader = nullptr;
    s_ClearShader = nullptr;
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Shader, 48, kTypeNoFlags, &InitializeShaderClass, nullptr, &CleanupShaderClass)
IMPLEMENT_OBJECT_SERIALIZE(Shader)

Shader* FindShader(const char* name)
{
    if (name == nullptr)
        return nullptr;
    dynamic_array<Object*> shaders(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Shader>(), shaders, false);
    for (Object* object : shaders)
    {
        if (strcmp(object->GetName(), name) == 0)
            return static_cast<Shader*>(object);
    }
    return nullptr;
}
