#pragma once
// Persistent pointers: references between objects that survive saving and loading. In memory a
// PPtr<T> is the referenced object's instance ID (0 = null); it does not own the object. In a
// serialized file a reference is stored as ("m_FileID" int, "m_PathID" SInt64).
//
//   PPtr<Transform> m_Father;
//   Transform* father = m_Father;          // null for 0; loads a persistent object on demand
//   transfer.Transfer(m_Father, "m_Father");
//
// References held as plain pointers (a component's owner) are transferred with
// TransferObjectPointer, which stores the same form and checks the class after reading.
#include <cstddef>
#include <cstdint>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The dereference of an instance ID: the object in the instance-ID table, else the persistent
// manager's load (null for IDs <= 0). No class test; no test for 0 here.
Object* PPtrToObject(int32_t instanceID);

// The resolution of a reference read by a transfer: through the persistent manager's
// loading-thread lookup when the transfer remaps references on the loading thread, else the
// plain dereference.
Object* InstanceIDToObjectForTransfer(int32_t instanceID, uint32_t transferOptions);

template <class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    PPtr(std::nullptr_t) : m_InstanceID(0) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
    template <class U>
    PPtr(const PPtr<U>& other) requires std::is_convertible_v<U*, T*> : m_InstanceID(other.GetInstanceID())
    {
    }

    static PPtr FromInstanceID(int32_t instanceID)
    {
        PPtr result;
        result.m_InstanceID = instanceID;
        return result;
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    // Null for 0, else the object (which may be loaded now). The class is not checked.
    operator T*() const { return m_InstanceID == 0 ? nullptr : static_cast<T*>(PPtrToObject(m_InstanceID)); }
    // The arrow form does not test for 0 first.
    T* operator->() const { return static_cast<T*>(PPtrToObject(m_InstanceID)); }
    T& operator*() const { return *static_cast<T*>(PPtrToObject(m_InstanceID)); }
    // True when the reference does not resolve (0, destroyed, or not loadable).
    bool IsNull() const { return static_cast<T*>(*this) == nullptr; }
    bool IsValid() const { return !IsNull(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferObjectReference(m_InstanceID);
    }

private:
    int32_t m_InstanceID;
};

template <class T>
struct SerializeTraits<PPtr<T>>
{
    // m_FileID (4 bytes) and m_PathID (8 bytes).
    static constexpr size_t kMinStoredSize = 12;
    static constexpr bool kIsObjectReference = true;
    // The class named in the stored type name "PPtr<" + class + ">".
    static const TypeRecord* GetReferencedType() { return TypeOf<T>(); }

    template <class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Transfers a reference held as a plain pointer in the stored form of a PPtr<T>. After reading
// (or remapping) the ID is resolved and the pointer is kept only when the object is a T;
// anything else leaves the field null.
template <class T, class TransferFunction>
void TransferObjectPointer(TransferFunction& transfer, T*& pointer, const char* name, uint32_t metaFlags = 0)
{
    PPtr<T> reference = PPtr<T>::FromInstanceID(pointer != nullptr ? pointer->GetInstanceID() : 0);
    transfer.Transfer(reference, name, metaFlags);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
    {
        if (transfer.WritesBackReferences())
        {
            Object* object = InstanceIDToObjectForTransfer(reference.GetInstanceID(), transfer.GetFlags());
            pointer = DynamicObjectCast<T>(object);
        }
    }
}
