#pragma once
// A script array of engine objects that an engine operation fills: the operation sees a native
// array of T*, sized to the script array and holding its current elements' engine objects (null
// for null or destroyed ones), and writes its results from index 0; when the marshaller goes out
// of scope each native element's wrapper is stored back into the script array at the same index.
// Script elements past the native array's size keep their values.
//
//   ObjectArrayOutMarshaller<Camera> cameras(camerasArgument);
//   int count = GetAllCameras(cameras.GetArray());   // writes count entries, never grows
//   return count;                                     // written back here
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

namespace ObjectArrayMarshalling
{
// The engine objects of the script array's elements into objects (resized to its length).
void ReadElements(ScriptingArrayPtr array, dynamic_array<Object*>& objects);
// The wrappers of objects[0..count) into the script array, cut to its length.
void WriteElements(ScriptingArrayPtr array, Object* const* objects, size_t count);
} // namespace ObjectArrayMarshalling

template <class T>
class ObjectArrayOutMarshaller
{
public:
    explicit ObjectArrayOutMarshaller(ScriptingArrayPtr array)
        : m_ScriptArray(array), m_Objects(MemLabelId{kMemDynamicArrayId}), m_Native(MemLabelId{kMemDynamicArrayId})
    {
        ObjectArrayMarshalling::ReadElements(array, m_Objects);
        m_Native.resize_uninitialized(m_Objects.size());
        for (size_t i = 0; i < m_Objects.size(); ++i)
            m_Native[i] = static_cast<T*>(m_Objects[i]);
    }
    ~ObjectArrayOutMarshaller()
    {
        m_Objects.resize_uninitialized(m_Native.size());
        for (size_t i = 0; i < m_Native.size(); ++i)
            m_Objects[i] = m_Native[i];
        ObjectArrayMarshalling::WriteElements(m_ScriptArray, m_Objects.data(), m_Objects.size());
    }
    ObjectArrayOutMarshaller(const ObjectArrayOutMarshaller&) = delete;
    ObjectArrayOutMarshaller& operator=(const ObjectArrayOutMarshaller&) = delete;

    dynamic_array<T*>& GetArray() { return m_Native; }

private:
    ScriptingArrayPtr m_ScriptArray;
    dynamic_array<Object*> m_Objects;
    dynamic_array<T*> m_Native;
};
