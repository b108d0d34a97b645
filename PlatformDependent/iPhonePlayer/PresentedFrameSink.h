#pragma once
// Where the main display's presented frames go when somebody wants to see them (the player's
// PNG frames). The device's present asks whether a frame is wanted before it reads pixels back,
// so frames nobody wants cost nothing; a wanted frame's pixels are handed over whole and the
// present goes on at once (the sink does its slow work elsewhere). Frames count from 1 in the
// order they are presented. Installing and removing the sink happen while no frame is presented.
//
//   if (PresentedFrameSink* sink = GetPresentedFrameSink(); sink && sink->WantsFrame(frame))
//       sink->TakeFrame(frame, width, height, std::move(rgbaTopRowFirst));
#include <cstdint>
#include <vector>

class PresentedFrameSink
{
public:
    virtual ~PresentedFrameSink() = default;
    // Called on the thread that presents.
    virtual bool WantsFrame(uint64_t frameNumber) const = 0;
    // pixels: width * height RGBA pixels, top row first. Called on the thread that presents.
    virtual void TakeFrame(uint64_t frameNumber, uint32_t width, uint32_t height, std::vector<uint8_t>&& pixels) = 0;
};

// Null removes it. Not owned.
void SetPresentedFrameSink(PresentedFrameSink* sink);
PresentedFrameSink* GetPresentedFrameSink();
