#pragma once
// A sorted array without duplicates, stored as "set": an "Array" of "data" elements, exactly like
// a "vector" but under its own type name. Readers give back the stored elements as they are;
// the owner sorts and deduplicates after reading when it relies on the order.
//
//   StoredSet<PPtr<ScriptAsset>> m_Scripts;
//   transfer.Transfer(m_Scripts, "m_Scripts");
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/SerializeTypeName.h"

template <class T>
class StoredSet : public dynamic_array<T>
{
public:
    using dynamic_array<T>::dynamic_array;
};

namespace serialize_detail
{
template <class T>
struct IsArrayContainer<StoredSet<T>> : std::true_type
{
};
} // namespace serialize_detail

template <class T>
struct SerializeTraits<StoredSet<T>>
{
    static constexpr size_t kMinStoredSize = 4;
    static const char* GetTypeString() { return "set"; }

    template <class TransferFunction>
    static void Transfer(StoredSet<T>& data, TransferFunction& transfer)
    {
        transfer_detail::TransferArray(
            data, [&](size_t count) { data.resize_initialized(count, T{}, true); }, transfer);
    }
};
