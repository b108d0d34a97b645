#pragma once
// A recorded run of device operations that can be replayed many times, with shader property
// values filled in afresh from the sheet given to each call. Made by the threaded client's
// EndRecording; shared between its owner and the render thread by reference count.
#include "Runtime/Utilities/SharedObject.h"

class ShaderPropertySheet;

class GfxDisplayList : public ThreadSharedObject<GfxDisplayList>
{
public:
    explicit GfxDisplayList(MemLabelId label) : ThreadSharedObject<GfxDisplayList>(label) {}
    ~GfxDisplayList() override {}
    // Replays the list with the given property values.
    virtual void Call(const ShaderPropertySheet& properties) = 0;
};
