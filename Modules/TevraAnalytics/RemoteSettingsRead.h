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
// Forms are the JSON forms, except a 32-bit colour ("rgba": r in bits 0-7 ... a in 24-31), a
// layer mask ("m_Bits"; bit 5 also sets bits 16 to 31) and a gradient, whose keys are always
// 32-bit colours.
#include <cstdint>
#include <type_traits>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONCurveForms.h"
#include "Modules/JSONSerialize/Public/JSONValueForms.h"
#include "Modules/TevraAnalytics/RemoteConfigStore.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"

class ManagedReferencesRegistry;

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

    // A named value (the meta flags do not change how it is read). A native array goes through
    // TransferArray.
    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        if constexpr (kIsSerializedArray<T>)
            TransferArray(data, name, metaFlags);
        else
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
    }

    // A named array: resized to the member's elements, or to none when the member is no array.
    template <class Container>
    void TransferArray(Container& data, const char* name, uint32_t = 0)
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

    // The body of an engine-object reference in the current map: "m_FileID" is the instance ID
    // ("m_PathID" read and dropped); under kTransferFileReferences the pair is a file index and
    // local ID, turned into an instance ID by the persistent manager (0 without one).
    void TransferObjectReference(int32_t& instanceID);

    // The registry of the objects that script fields hold by reference, and the number of
    // entries it may take, attached by the code that runs a script object's fields over the
    // reader (none otherwise: such fields are then skipped).
    void SetManagedReferences(ManagedReferencesRegistry* registry, int32_t entryCount)
    {
        m_ManagedReferences = registry;
        m_ManagedReferenceEntries = entryCount;
    }
    ManagedReferencesRegistry* GetManagedReferences() const { return m_ManagedReferences; }
    int32_t GetManagedReferenceEntries() const { return m_ManagedReferenceEntries; }

    // A member entered by hand (script-object transfers): EnterMember finds the named member and
    // makes it the current value (its map the current map when it is one) under typeName; false,
    // with the found flag clear and nothing changed, when there is no such member. LeaveMember
    // restores the enclosing value and sets the found flag.
    struct EnteredMember
    {
        const ConfigValues* map;
        const ConfigEntry* value;
        const char* typeName;
    };
    bool EnterMember(const char* name, const char* typeName, EnteredMember& entered)
    {
        m_DidReadLastProperty = false;
        const ConfigEntry* member = FindMember(name);
        if (member == nullptr)
            return false;
        entered = Enter(member, typeName);
        return true;
    }
    void LeaveMember(const EnteredMember& entered)
    {
        Leave(entered);
        m_DidReadLastProperty = true;
    }
    // The value being read, and a way to step through an array's elements: each element becomes
    // the current value, its map the current map when it is one.
    const ConfigEntry* GetCurrentValue() const { return m_CurrentValue; }
    void SetCurrentElement(const ConfigEntry* element, const char* typeName)
    {
        m_CurrentValue = element;
        m_CurrentTypeName = typeName;
        m_CurrentMap = element->kind == ConfigEntry::kObject ? &element->object : nullptr;
    }

private:
    typedef EnteredMember Saved;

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
        else if constexpr (std::is_same_v<T, Gradient>)
            ReadGradient(data);
        else if constexpr (kIsSerializedArray<T>)
            ReadArrayBody(data);
        else if constexpr (kHasJSONForm<T>)
            JSONForm<T>::Transfer(data, *this);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    void ReadColor32(ColorRGBA32& color);
    void ReadLayerMask(LayerMask& mask);
    void ReadGradient(Gradient& gradient);

    template <class Container>
    void ReadArrayBody(Container& data)
    {
        const ConfigEntry* array = m_CurrentValue;
        if (array->kind != ConfigEntry::kArray && array->kind != ConfigEntry::kMixedArray)
        {
            data.clear();
            return;
        }
        using Element = typename Container::value_type;
        const size_t count = array->array.size();
        // Elements added by growing start from the element type's starting value, as in JSON.
        if constexpr (requires { data.resize_initialized(count, JSONElementDefault<Element>::Make()); })
            data.resize_initialized(count, JSONElementDefault<Element>::Make());
        else
            data.resize(count, JSONElementDefault<Element>::Make());
        const ConfigValues* arrayMap = m_CurrentMap;
        const char* arrayType = m_CurrentTypeName;
        for (size_t i = 0; i < count; ++i)
        {
            SetCurrentElement(&array->array[i], TypeNameOf<Element>());
            ReadBody(data[i]);
            m_CurrentMap = arrayMap;
        }
        m_CurrentValue = array;
        m_CurrentTypeName = arrayType;
    }

    uint32_t m_Options;
    ManagedReferencesRegistry* m_ManagedReferences = nullptr;
    int32_t m_ManagedReferenceEntries = 0;
    const char* m_CurrentTypeName = "";
    bool m_DidReadLastProperty = false;
    const ConfigEntry* m_CurrentValue = nullptr;
    const ConfigValues* m_CurrentMap;
};
