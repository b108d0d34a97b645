#include "Runtime/Shaders/Shader.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

Shader::Shader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Shader::~Shader() = default;

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(Shader, 48, kTypeNoFlags)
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
