#pragma once
// Reads records from a remote-settings value map (what a remote config subscription points at):
// each member by name from the current map, nested values from nested maps. Only reads; logs
// nothing. An absent member leaves the value as it was; a member of the wrong kind gives 0, an
// empty text or an empty array; a composite whose member is no map counts as found and keeps
// every field. Strings of digits are not parsed, numbers are not printed.
//
//   RemoteSettingsRead reader(*subscription.GetConfigMap());   // under the store's mutex
//   reader.Transfer(position, "pos");
//
// Forms are the JSON forms, except a 32-bit colour ("rgba": r in bits 0-7 ... a in 24-31) and a
// layer mask ("m_Bits"; bit 5 also sets bits 16 to 31).
#include <cstdint>
#include <type_traits>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONValueForms.h"
#include "Modules/TevraAnalytics/RemoteConfigStore.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"

class RemoteSettingsRead
{
public:
    explicit RemoteSettingsRead(const ConfigValues& values, uint32_t options = 0) : m_Options(options), m_CurrentMap(&values) {}

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    uint32_t GetFlags() const { return m_Options; }
    void Align() {}
    void SetVersion(int32_t) {}
    bool DidReadLastProperty() const { return m_DidReadLastProperty; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }

    template <class T>
    void Transfer(T& data, const char* name)
    {
        m_DidReadLastProperty = false;
        const ConfigEntry* member = FindMember(name);
        if (member == nullptr)
            return;
        const Saved saved = Enter(member, TypeNameOf<T>());
        ReadBody(data);
        Leave(saved);
        m_DidReadLastProperty = true;
    }

    // A named array: resized to the member's elements, or to none when the member is no array.
    template <class Container>
    void TransferArray(Container& data, const char* name)
    {
        m_DidReadLastProperty = false;
        const ConfigEntry* member = FindMember(name);
        if (member == nullptr)
            return;
        const Saved saved = Enter(member, "vector");
        ReadArrayBody(data);
        Leave(saved);
        m_DidReadLastProperty = true;
    }

private:
    struct Saved
    {
        const ConfigValues* map;
        const ConfigEntry* value;
        const char* typeName;
    };

    template <class T>
    static const char* TypeNameOf()
    {
        if constexpr (std::is_same_v<T, ColorRGBA32>)
            return "ColorRGBA";
        else
            return JSONTypeName<T>();
    }

    const ConfigEntry* FindMember(const char* name) const
    {
        return m_CurrentMap != nullptr && name != nullptr ? FindEntry(*m_CurrentMap, name) : nullptr;
    }
    Saved Enter(const ConfigEntry* member, const char* typeName)
    {
        const Saved saved{m_CurrentMap, m_CurrentValue, m_CurrentTypeName};
        m_CurrentValue = member;
        m_CurrentTypeName = typeName;
        m_CurrentMap = member->kind == ConfigEntry::kObject ? &member->object : nullptr;
        return saved;
    }
    void Leave(const Saved& saved)
    {
        m_CurrentMap = saved.map;
        m_CurrentValue = saved.value;
        m_CurrentTypeName = saved.typeName;
    }

    // The current value as an integer, cut to the field by the caller.
    uint64_t ReadIntegerBits() const;
    double ReadReal() const;
    void ReadText(core::string& text) const;

    template <class T>
    void ReadBody(T& data)
    {
        if constexpr (std::is_enum_v<T>)
        {
            std::underlying_type_t<T> value = static_cast<std::underlying_type_t<T>>(data);
            ReadBody(value);
            data = static_cast<T>(value);
        }
        else if constexpr (std::is_same_v<T, bool>)
            data = (ReadIntegerBits() & 0xFF) != 0;
        else if constexpr (std::is_integral_v<T>)
            data = static_cast<T>(ReadIntegerBits());
        else if constexpr (std::is_floating_point_v<T>)
            data = static_cast<T>(ReadReal());
        else if constexpr (std::is_same_v<T, core::string>)
            ReadText(data);
        else if constexpr (std::is_same_v<T, ColorRGBA32>)
            ReadColor32(data);
        else if constexpr (std::is_same_v<T, LayerMask>)
            ReadLayerMask(data);
        else if constexpr (kHasJSONForm<T>)
            JSONForm<T>::Transfer(data, *this);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    void ReadColor32(ColorRGBA32& color);
    void ReadLayerMask(LayerMask& mask);

    template <class Container>
    void ReadArrayBody(Container& data)
    {
        const ConfigEntry* array = m_CurrentValue;
        if (array->kind != ConfigEntry::kArray && array->kind != ConfigEntry::kMixedArray)
        {
            data.resize(0);
            return;
        }
        data.resize(array->array.size());
        const ConfigValues* arrayMap = m_CurrentMap;
        for (size_t i = 0; i < array->array.size(); ++i)
        {
            const ConfigEntry& element = array->array[i];
            m_CurrentValue = &element;
            m_CurrentTypeName = TypeNameOf<typename Container::value_type>();
            m_CurrentMap = element.kind == ConfigEntry::kObject ? &element.object : nullptr;
            ReadBody(data[i]);
            m_CurrentMap = arrayMap;
        }
        m_CurrentValue = array;
    }

    uint32_t m_Options;
    const char* m_CurrentTypeName = "";
    bool m_DidReadLastProperty = false;
    const ConfigEntry* m_CurrentValue = nullptr;
    const ConfigValues* m_CurrentMap;
};
