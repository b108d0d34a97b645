#pragma once
// What each curve of a clip's baked muscle clip drives: one generic binding per curve (hashes of
// the binding path and attribute, the component class, the custom binding kind), and the objects
// its object-reference curves switch between.
#include <cstdint>
#include "Modules/Animation/StoredClassID.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

struct GenericBinding
{
    uint32_t path = 0;      // CRC-32 of the binding path
    uint32_t attribute = 0; // CRC-32 of the attribute (a human curve's index for the animator)
    PPtr<Object> script;
    int32_t typeID = -1; // class ID of the bound component type
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    uint8_t isIntCurve = 0; // in memory only

    static constexpr size_t kMinStoredSize = 4 + 4 + 12 + 4 + 2 + 2;
    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static constexpr size_t kMinStoredSize = 8;
    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
