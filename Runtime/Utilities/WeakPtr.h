#pragma once
// The record a weak pointer and its target share. Concrete shared-data types derive from it,
// add the target pointer (cleared by the target's destructor) and a getter.
#include "Runtime/Utilities/SharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject<WeakPtrSharedData, SharedObjectFactory<WeakPtrSharedData>>
{
public:
    explicit WeakPtrSharedData(MemLabelId label) : ThreadSharedObject(label) {}

protected:
    ~WeakPtrSharedData() override {}
};
