#include "Modules/Animation/ScriptFieldBinding.h"
#include <cstring>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Value-type field offsets count the object header, which a value embedded in another does not
// carry.
constexpr int32_t kEmbeddedValueHeaderSize = 16;
constexpr float kScriptFieldBoolThreshold = 0.001f;

bool IsFieldBindingStopClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    return klass == core.playableBehaviour || klass == core.scriptableObject;
}

// The first field of that exact name, the most derived class's fields first.
ScriptingFieldPtr FindFieldBelowStops(ScriptingClassPtr klass, const char* name, size_t length)
{
    Scripting::TempAllocVector<ScriptingFieldPtr> fields;
    for (; klass != nullptr && !IsFieldBindingStopClass(klass); klass = Scripting::GetParentClass(klass))
    {
        fields.clear();
        Scripting::GetFields(klass, fields);
        for (ScriptingFieldPtr field : fields)
        {
            const char* fieldName = Scripting::GetFieldName(field);
            if (fieldName != nullptr && std::strlen(fieldName) == length && std::memcmp(fieldName, name, length) == 0)
                return field;
        }
    }
    return nullptr;
}
} // namespace

bool BindScriptField(const char* path, ScriptingObjectPtr object, ScriptFieldBinding& binding)
{
    if (path == nullptr || object == SCRIPTING_NULL)
        return false;
    ScriptingClassPtr klass = Scripting::GetObjectClass(object);
    ScriptingFieldPtr enclosing = nullptr;
    int32_t offset = 0;
    const char* component = path;
    while (klass != nullptr)
    {
        const char* dot = std::strchr(component, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - component) : std::strlen(component);
        ScriptingFieldPtr field = FindFieldBelowStops(klass, component, length);
        if (field == nullptr)
            return false;
        offset += Scripting::GetFieldOffset(field);
        if (enclosing != nullptr)
            offset -= kEmbeddedValueHeaderSize;
        ScriptingTypePtr type = Scripting::GetFieldType(field);
        if (dot == nullptr)
        {
            binding.typeCode = Scripting::GetTypeCode(type);
            binding.fieldOffset = offset;
            return binding.typeCode == kScriptFieldBoolean || binding.typeCode == kScriptFieldSingle ||
                   binding.typeCode == kScriptFieldDouble;
        }
        // Only a value embedded in the object can be walked into: a reference field's members
        // live in another object, and an offset through it would write into this one.
        klass = Scripting::GetClassFromType(type);
        if (klass == nullptr || !Scripting::IsValueType(klass))
            return false;
        enclosing = field;
        component = dot + 1;
    }
    return false;
}

void WriteScriptField(const ScriptFieldBinding& binding, void* objectMemory, float value)
{
    if (objectMemory == nullptr || binding.fieldOffset < 0)
        return;
    uint8_t* target = static_cast<uint8_t*>(objectMemory) + binding.fieldOffset;
    switch (binding.typeCode)
    {
        case kScriptFieldSingle: std::memcpy(target, &value, sizeof(value)); break;
        case kScriptFieldDouble:
        {
            // A double field receives the whole 8-byte value, not a float's bytes in its low half.
            const double wide = value;
            std::memcpy(target, &wide, sizeof(wide));
            break;
        }
        case kScriptFieldBoolean: *target = value > kScriptFieldBoolThreshold || value < -kScriptFieldBoolThreshold ? 1 : 0; break;
        default: break;
    }
}
