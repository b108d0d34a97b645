#pragma once
// A table of animatable float properties of one class: each property is registered with its
// name (kept as its CRC-32), a value type, and a getter and a setter working on a target object.
// Animation bindings look properties up by name and read or write them through the accessors.
//
//     static GenericPropertyBindingT<16ul> s_Table;
//     s_Table.Register("m_SizeDelta.x", kGenericPropertyFloat, &GetSizeDeltaX, &SetSizeDeltaX);
//     int index = s_Table.FindPropertyIndex("m_SizeDelta.x");
//     s_Table.WriteFloat(*rectTransform, index, 120.0f);
//
// Filled once at class registration on the main thread; read-only afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"

class Object;

enum GenericPropertyValueType : int32_t
{
    kGenericPropertyFloat = 0,
    kGenericPropertyBool = 1,
    kGenericPropertyInt = 2,
};

// The CRC-32 under which a property or attribute name is kept.
inline uint32_t GenericPropertyNameHash(const char* name)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), name, std::strlen(name)));
}

template <size_t kMaxProperties>
class GenericPropertyBindingT
{
public:
    typedef float (*FloatGetter)(Object& target);
    typedef void (*FloatSetter)(Object& target, float value);

    GenericPropertyBindingT() : m_Count(0) {}

    // False (logged) when the table is full, a name is registered twice or an accessor is missing.
    // An integer property takes whole values: its curves are marked integer, so that blending
    // picks the heaviest state's value instead of mixing.
    bool Register(const char* name, GenericPropertyValueType valueType, FloatGetter getter, FloatSetter setter,
                  bool isInteger = false)
    {
        FAIL_IF_V(name == nullptr || getter == nullptr || setter == nullptr, false,
                  "Animated property needs a name, a getter and a setter");
        FAIL_IF_V(m_Count >= kMaxProperties, false,
                  "Cannot register animated property '%s': the table holds at most %zu properties", name,
                  kMaxProperties);
        const uint32_t hash = GenericPropertyNameHash(name);
        FAIL_IF_V(FindPropertyIndex(hash) >= 0, false, "Animated property '%s' is registered twice", name);
        m_Properties[m_Count++] = Property{hash, valueType, getter, setter, isInteger};
        return true;
    }

    size_t GetCount() const { return m_Count; }

    // The index of the property with that name (or name hash), -1 when there is none.
    int FindPropertyIndex(uint32_t nameHash) const
    {
        for (size_t i = 0; i < m_Count; ++i)
        {
            if (m_Properties[i].nameHash == nameHash)
                return static_cast<int>(i);
        }
        return -1;
    }
    int FindPropertyIndex(const char* name) const
    {
        return name != nullptr ? FindPropertyIndex(GenericPropertyNameHash(name)) : -1;
    }

    GenericPropertyValueType GetValueType(int index) const
    {
        return IsValid(index) ? m_Properties[index].valueType : kGenericPropertyFloat;
    }

    bool IsInteger(int index) const { return IsValid(index) && m_Properties[index].isInteger; }

    // 0 for an index that names no property.
    float ReadFloat(Object& target, int index) const
    {
        return IsValid(index) ? m_Properties[index].getter(target) : 0.0f;
    }
    // Nothing for an index that names no property.
    void WriteFloat(Object& target, int index, float value) const
    {
        if (IsValid(index))
            m_Properties[index].setter(target, value);
    }

private:
    struct Property
    {
        uint32_t nameHash;
        GenericPropertyValueType valueType;
        FloatGetter getter;
        FloatSetter setter;
        bool isInteger;
    };

    bool IsValid(int index) const { return index >= 0 && static_cast<size_t>(index) < m_Count; }

    Property m_Properties[kMaxProperties];
    size_t m_Count;
};
