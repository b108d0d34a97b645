#pragma once
// Whether an object may be moved to another address by copying its bytes and forgetting the
// original (no self-pointers, nothing registered by address). Containers that grow by
// reallocation rely on it; types that are not relocatable this way are moved element by
// element instead.
#include <type_traits>

namespace core
{
template <typename T>
struct is_trivially_relocatable : std::is_trivially_copyable<T>
{
};

template <typename T>
inline constexpr bool is_trivially_relocatable_v = is_trivially_relocatable<T>::value;
} // namespace core
