#pragma once
// How a value is handed to a transfer visitor. Scalars go straight to the visitor's
// TransferBasicData; classes describe themselves with a member template
//
//   template<class TransferFunction> void Transfer(TransferFunction& transfer);
//
// and containers specialise SerializeTraits beside their own definition.
#include <cstddef>
#include <type_traits>

template <class T, class Enable = void>
struct SerializeTraits
{
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class T>
struct SerializeTraits<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
{
    // The fewest bytes one value of this type occupies in a binary stream.
    static constexpr size_t kMinStoredSize = sizeof(T);

    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

// The fewest bytes one stored element of T takes in a binary stream: readers bound element
// counts with it before they size a container. Traits or the class itself may say; types that
// do not say take at least one byte.
template <class T>
constexpr size_t SerializedMinimumSize()
{
    if constexpr (requires { SerializeTraits<T>::kMinStoredSize; })
        return SerializeTraits<T>::kMinStoredSize;
    else if constexpr (requires { T::kMinStoredSize; })
        return T::kMinStoredSize; // a record that says how few bytes its stored form takes
    else
        return 1;
}
