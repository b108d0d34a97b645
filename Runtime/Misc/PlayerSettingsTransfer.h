#pragma once
// Stored forms shared by the settings managers (player, splash-screen, build and graphics
// settings) and the transfer helpers their transfer functions use. Internal to Runtime/Misc.
//
// Value types of other areas are stored through small wrappers that name the stored type
// ("Vector2f", "Rectf", "ColorRGBA", "GUID", "Hash128"), so that the value types stay free of
// serialization code.
#include <cstdint>
#include <type_traits>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

class Texture2D;
class Sprite;

namespace settings_transfer
{
template <class TransferFunction>
inline constexpr bool kIsTypeTreeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
template <class TransferFunction>
inline constexpr bool kIsTypeTreeGenerate = std::is_same_v<TransferFunction, TypeTreeGenerate>;

// The class version the generated type tree records for the node being transferred.
template <class TransferFunction>
void SetStoredVersion(TransferFunction& transfer, int16_t version)
{
    if constexpr (kIsTypeTreeGenerate<TransferFunction>)
        transfer.SetVersion(version);
    else
        (void)transfer, (void)version;
}

// A sorted map is stored as "map": an "Array" of pairs named "data".
template <class Pair, class TransferFunction>
void TransferMap(TransferFunction& transfer, dynamic_array<Pair>& pairs, const char* name)
{
    if constexpr (kIsTypeTreeGenerate<TransferFunction>)
    {
        transfer.BeginTransfer(name, "map", kMetaNone);
        transfer.BeginTransfer("Array", "Array", kMetaNone);
        int32_t size = 0;
        transfer.Transfer(size, "size");
        Pair element{};
        transfer.Transfer(element, "data");
        transfer.EndTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (kIsTypeTreeRead<TransferFunction>)
        transfer.TransferIgnoringStoredType(pairs, name);
    else
        transfer.Transfer(pairs, name);
}

// An enumeration stored as "int": copied through a temporary int.
template <class Enum, class TransferFunction>
void TransferEnum(TransferFunction& transfer, Enum& value, const char* name)
{
    int32_t stored = static_cast<int32_t>(value);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReading())
        value = static_cast<Enum>(stored);
}

struct StoredRect
{
    Rectf& value;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SetStoredVersion(transfer, 2);
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.width, "width");
        transfer.Transfer(value.height, "height");
    }
};

struct StoredGUID
{
    GUID& value;
    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.data[0], "data[0]");
        transfer.Transfer(value.data[1], "data[1]");
        transfer.Transfer(value.data[2], "data[2]");
        transfer.Transfer(value.data[3], "data[3]");
    }
};

struct StoredHash128
{
    Hash128& value;
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }
};

// Transfers a value through its wrapper: TransferWrapped<StoredGUID>(transfer, guid, "productGUID").
template <class Wrapper, class TransferFunction, class T>
void TransferWrapped(TransferFunction& transfer, T& value, const char* name)
{
    Wrapper wrapper{value};
    transfer.Transfer(wrapper, name);
}

// Class names of referenced classes whose code lives in other modules.
template <class T>
struct ReferencedClassName;
template <>
struct ReferencedClassName<Texture2D>
{
    static constexpr const char* kName = "Texture2D";
};
template <>
struct ReferencedClassName<Sprite>
{
    static constexpr const char* kName = "Sprite";
};

// A persistent pointer to such a class, stored as "PPtr<ClassName>".
template <class T>
struct StoredReference
{
    int32_t instanceID;
};

// Transfers a reference to a class named by ReferencedClassName.
template <class T, class TransferFunction>
void TransferReference(TransferFunction& transfer, PPtr<T>& reference, const char* name)
{
    StoredReference<T> stored{reference.GetInstanceID()};
    transfer.Transfer(stored, name);
    reference.SetInstanceID(stored.instanceID);
}

// Transfers a list of such references, stored as a "vector" of "PPtr<ClassName>".
template <class T, class Allocator, class TransferFunction>
void TransferReferenceList(TransferFunction& transfer, std::vector<PPtr<T>, Allocator>& references, const char* name)
{
    dynamic_array<StoredReference<T>> stored(kMemTempAlloc);
    stored.reserve(references.size());
    for (const PPtr<T>& reference : references)
        stored.push_back(StoredReference<T>{reference.GetInstanceID()});
    transfer.Transfer(stored, name);
    references.resize(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        references[i].SetInstanceID(stored[i].instanceID);
}
} // namespace settings_transfer

template <class T>
struct SerializeTraits<settings_transfer::StoredReference<T>>
{
    static constexpr size_t kMinStoredSize = 12;
    static constexpr bool kIsObjectReference = true;
    static const TypeRecord* GetReferencedType()
    {
        const char* const name = settings_transfer::ReferencedClassName<T>::kName;
        const TypeRecord* registered = TypeManager::IsCreated() ? TypeManager::Get().FindTypeByName(name) : nullptr;
        if (registered != nullptr)
            return registered;
        // A class this program does not register keeps its name in the stored type name.
        static const TypeRecord kNamed = {
            nullptr, nullptr, name,  "",    "undefined", -1,      -1, kRuntimeTypeIndexUnassigned,
            0,       false,   false, false, false,       nullptr, 0};
        return &kNamed;
    }

    template <class TransferFunction>
    static void Transfer(settings_transfer::StoredReference<T>& data, TransferFunction& transfer)
    {
        transfer.TransferObjectReference(data.instanceID);
    }
};
