#pragma once
// Script arrays of plain elements (numbers, vectors, colours) to and from std::vector, for tests
// that hand arrays to script classes and read back what they made.
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObject.h"

template <class T>
osk::Array* ArrayOf(osk::Class* elementClass, const std::vector<T>& values)
{
    osk::Array* array = osk::NewArray(elementClass, static_cast<int64_t>(values.size()));
    if (!values.empty())
        std::memcpy(osk::ArrayElements<char>(array), values.data(), sizeof(T) * values.size());
    return array;
}

// Empty for a null array.
template <class T>
std::vector<T> Elements(osk::Array* array)
{
    std::vector<T> values(array != nullptr ? array->length : 0);
    if (!values.empty())
        std::memcpy(values.data(), osk::ArrayElements<char>(array), sizeof(T) * values.size());
    return values;
}
