#pragma once
// How text transfers hold an object held by reference: a field is a "managedReference" map
// {"id": n}, an array element a "ManagedRefArrayItem" map {"reference": {"id": n}}. Reading
// notes whether the map held a readable "id"; one without records no place.
#include <cstdint>

struct ManagedReferenceRecord
{
    int32_t id = 0;
    bool hasId = false;
    static const char* GetTypeString() { return "managedReference"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        if constexpr (TransferFunction::IsReading())
            hasId = transfer.DidReadLastProperty();
    }
};

struct ManagedReferenceRecordItem
{
    ManagedReferenceRecord reference;
    static const char* GetTypeString() { return "ManagedRefArrayItem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(reference, "reference");
    }
};
