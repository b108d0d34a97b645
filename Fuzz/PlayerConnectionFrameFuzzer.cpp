// The player connection's frame reader on any bytes, as a host may send them: every frame it
// takes lies inside the bytes, and a message's payload inside its frame (Fuzz/FuzzPlayerConnection.h);
// each message's identifier reads back from its text form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzPlayerConnection.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Network/PlayerConnection/PlayerConnectionFrame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const FuzzConnectionMessage& message : FuzzReadConnectionMessages(data, size))
    {
        const core::string text = FormatPlayerConnectionMessageId(message.id);
        PlayerConnectionMessageId again;
        if (!ParsePlayerConnectionMessageId(text.c_str(), text.size(), again) || !(again == message.id))
            abort();
    }
    return 0;
}
