#pragma once
// The live items of the lists of buttons and toggles a screen holds from its scene: an index past
// the list, or an item the scene has destroyed since, gives null.
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
template <class T>
T* LiveItemAt(osk::ListObject* list, int32_t index)
{
    if (list == nullptr || index < 0 || index >= list->size)
        return nullptr;
    T* item = *static_cast<T**>(osk::ListElementAddress(list, index));
    return TevraEngine::Object::op_Implicit(item) ? item : nullptr;
}
} // namespace Game
