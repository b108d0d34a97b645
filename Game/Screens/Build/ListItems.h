#pragma once
// The live items of the lists and arrays a screen holds from its scene: an index past the end, or
// a scene object destroyed since, gives null; a plain data item is given as it is.
#include <cstdint>
#include <type_traits>
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
template <class T>
T* LiveOrNull(T* item)
{
    if constexpr (std::is_base_of_v<TevraEngine::Object, T>)
        return TevraEngine::Object::op_Implicit(item) ? item : nullptr;
    else
        return item;
}

// The number of items; none for a missing list.
inline int32_t ListCount(osk::ListObject* list)
{
    return list != nullptr ? list->size : 0;
}

template <class T>
T* LiveItemAt(osk::ListObject* list, int32_t index)
{
    if (index < 0 || index >= ListCount(list))
        return nullptr;
    return LiveOrNull(*static_cast<T**>(osk::ListElementAddress(list, index)));
}

// The first position of a live item in the list; -1 when it is not there, or not live.
template <class T>
int32_t LiveIndexOf(osk::ListObject* list, T* item)
{
    if (LiveOrNull(item) == nullptr)
        return -1;
    for (int32_t i = 0; i < ListCount(list); ++i)
        if (LiveItemAt<T>(list, i) == item)
            return i;
    return -1;
}

template <class T>
T* LiveArrayItemAt(osk::Array* array, int32_t index)
{
    if (array == nullptr || index < 0 || static_cast<uint64_t>(index) >= array->length)
        return nullptr;
    return LiveOrNull(osk::ArrayElements<T*>(array)[index]);
}
} // namespace Game
