#pragma once
// How an internal-call body receives a script array of value types as a native dynamic_array:
//
//   ValueArrayCopyMarshaller<Keyframe> keys(keysArgument);        // owns a copy of the elements
//   ValueArrayViewMarshaller<CombineInstance> parts(partsArgument); // reads the script's storage
//   curve.Assign(keys.GetArray().begin(), keys.GetArray().end());
//
// A null script array gives an empty native array in both forms, so bodies never see a null
// element pointer. The view form borrows the script array's elements in place: it copies and
// frees nothing, and is used only while the script array is held by the calling script frame.
// T must have the script value type's exact layout (element size is checked).
#include <cstdint>
#include <type_traits>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace ValueArrayMarshalling
{
// The element count of the array, 0 for null; also 0 (logged) when the array's element size is
// not sizeof(T), which would make the native view read past the script storage.
uint32_t CheckedLength(ScriptingArrayPtr array, size_t elementSize);
void* Elements(ScriptingArrayPtr array);
} // namespace ValueArrayMarshalling

template <class T>
class ValueArrayCopyMarshaller
{
    static_assert(std::is_trivially_copyable_v<T>, "value-type elements are copied as bytes");

public:
    explicit ValueArrayCopyMarshaller(ScriptingArrayPtr array) : m_Array(MemLabelId{kMemDynamicArrayId})
    {
        const uint32_t length = ValueArrayMarshalling::CheckedLength(array, sizeof(T));
        if (length != 0)
        {
            const T* first = static_cast<const T*>(ValueArrayMarshalling::Elements(array));
            m_Array.assign(first, first + length);
        }
    }
    const dynamic_array<T>& GetArray() const { return m_Array; }

private:
    dynamic_array<T> m_Array;
};

template <class T>
class ValueArrayViewMarshaller
{
    static_assert(std::is_trivially_copyable_v<T>, "value-type elements are read in place");

public:
    explicit ValueArrayViewMarshaller(ScriptingArrayPtr array) : m_Array(MemLabelId{kMemDynamicArrayId})
    {
        const uint32_t length = ValueArrayMarshalling::CheckedLength(array, sizeof(T));
        if (length != 0)
        {
            T* first = static_cast<T*>(ValueArrayMarshalling::Elements(array));
            m_Array.assign_external(first, first + length);
        }
    }
    const dynamic_array<T>& GetArray() const { return m_Array; }

private:
    dynamic_array<T> m_Array;
};
