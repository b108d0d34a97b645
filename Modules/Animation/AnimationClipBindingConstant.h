#pragma once
// What each curve of a clip's baked muscle clip drives: one generic binding per curve, and the
// objects its object-reference curves switch between.
#include <cstdint>
#include "Modules/Animation/StoredClassID.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static constexpr size_t kMinStoredSize = 8;
    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
