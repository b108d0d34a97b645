// The player connection's frame reader on any bytes, as a host may send them: every frame it
// takes lies inside the bytes, and a message's payload inside its frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Network/PlayerConnection/PlayerConnectionFrame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t used = 0;
    while (used < size)
    {
        PlayerConnectionFrame frame;
        const PlayerConnectionFrameResult result = ReadPlayerConnectionFrame(data + used, size - used, frame);
        if (result == PlayerConnectionFrameResult::kNeedMore || result == PlayerConnectionFrameResult::kBroken)
            break;
        if (frame.frameSize < kPlayerConnectionHeaderSize || frame.frameSize > size - used)
            abort();
        if (result == PlayerConnectionFrameResult::kMessage)
        {
            const uint8_t* end = data + used + frame.frameSize;
            if (frame.payload < data + used || frame.payload + frame.payloadSize > end)
                abort();
            // The identifier's text form reads back to the same identifier.
            const core::string text = FormatPlayerConnectionMessageId(frame.id);
            PlayerConnectionMessageId again;
            if (!ParsePlayerConnectionMessageId(text.c_str(), text.size(), again) || !(again == frame.id))
                abort();
        }
        used += frame.frameSize;
    }
    return 0;
}
