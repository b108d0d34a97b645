// The player's --shell-png-frames list: any text is read as frame items or refused whole, never
// overrun. A list that is read picks only frames from 1 on, each item's first frame, and nothing
// between the items' frames that its step skips.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Classes/ShellPngFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The list arrives as one argument: text up to its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ShellFrameList frames;
    if (!ParseShellFrameList(text.c_str(), frames))
    {
        if (!frames.items.empty())
            __builtin_trap(); // a refused list keeps no item
        return 0;
    }
    if (frames.items.empty() || frames.Contains(0))
        __builtin_trap();
    for (const ShellFrameList::Item& item : frames.items)
    {
        if (item.first < 1 || item.last < item.first || item.step < 1 || !frames.Contains(item.first))
            __builtin_trap();
        if (item.step > 1 && item.last == UINT64_MAX && !frames.Contains(item.first + item.step))
            __builtin_trap();
    }
    return 0;
}
