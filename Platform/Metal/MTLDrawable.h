#pragma once
// What a command buffer presents: a drawable shows its texture when the buffer that presents it
// has completed. The layer's drawables come from CAMetalLayer (Platform/QuartzCore).
#include "Platform/Metal/MTLObject.h"

class MTLDrawable : public MTLObject
{
public:
    const char* protocolName() const override { return "MTLDrawable"; }
    // Called on the command worker once the presenting buffer completed (after a minimum
    // duration in seconds, 0 for none).
    virtual void presentOnWorker(double minimumDuration) = 0;
};
