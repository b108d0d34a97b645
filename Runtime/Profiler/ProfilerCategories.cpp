/*
 * Keeps one constant row per profiler category and answers lookups by plain array indexing,
 * handing out pointers and references into the table that stay valid for the life of the program.
 */
#include "Runtime/Profiler/ProfilerCategories.h"

// Derives the byte form from the packed colour by shifting, so both always agree and the byte
// order does not depend on the machine: 0x7B9E05FF becomes 0x7B, 0x9E, 0x05, 0xFF.
#define TEVRA_CATEGORY(name, color) \
    { \
        name, color, \
        { \
            uint8_t((color) >> 24), uint8_t((color) >> 16), uint8_t((color) >> 8), uint8_t(color) \
        } \
    }

// A row's position is its category number, so rows must follow the enum's order: index 17 is "GC".
// A row too many fails to compile, but a missing one compiles and leaves a null name at the end.
static const ProfilerCategoryInfo kCategories[kProfilerCategoryCount] = {
    TEVRA_CATEGORY("Render", 0x7B9E05FFu),
    TEVRA_CATEGORY("Scripts", 0x3488A7FFu),
    TEVRA_CATEGORY("Managed Jobs", 0x3488A7FFu),
    TEVRA_CATEGORY("Compiled Jobs", 0x3488A7FFu),
    TEVRA_CATEGORY("GUI", 0x7A7B1EFFu),
    TEVRA_CATEGORY("Physics", 0xCC7000FFu),
    TEVRA_CATEGORY("Animation", 0x5AB2BCFFu),
    TEVRA_CATEGORY("AI", 0x7A7B1EFFu),
    TEVRA_CATEGORY("Audio", 0x50A05DFFu),
    TEVRA_CATEGORY("Audio Job", 0x7142B7FFu),
    TEVRA_CATEGORY("Audio Update Job", 0xA242B7FFu),
    TEVRA_CATEGORY("Video", 0x7A7B1EFFu),
    TEVRA_CATEGORY("Particles", 0x7A7B1EFFu),
    TEVRA_CATEGORY("Gi", 0x882807FFu),
    TEVRA_CATEGORY("Network", 0x7A7B1EFFu),
    TEVRA_CATEGORY("Loading", 0x7A7B1EFFu),
    TEVRA_CATEGORY("Other", 0x7A7B1EFFu),
    TEVRA_CATEGORY("GC", 0x72680CFFu),
    TEVRA_CATEGORY("VSync", 0xC5A206FFu),
    TEVRA_CATEGORY("Overhead", 0x7A7B1EFFu),
    TEVRA_CATEGORY("PlayerLoop", 0x7A7B1EFFu),
    TEVRA_CATEGORY("Director", 0x7A7B1EFFu),
    TEVRA_CATEGORY("VR", 0x7A7B1EFFu),
    TEVRA_CATEGORY("NativeMem", 0xB2194CFFu),
    TEVRA_CATEGORY("Internal", 0x646464BFu),
    TEVRA_CATEGORY("FileIO", 0x7A7B1EFFu),
    TEVRA_CATEGORY("UI Layout", 0x614985FFu),
    TEVRA_CATEGORY("UI Render", 0x614985FFu),
    TEVRA_CATEGORY("VFX", 0x7A7B1EFFu),
    TEVRA_CATEGORY("Build Interface", 0x4EC9B0FFu),
    TEVRA_CATEGORY("Input", 0x4EC9F0FFu),
};

#undef TEVRA_CATEGORY

const ProfilerCategoryInfo& GetCategoryInfo(uint16_t category)
{
    return kCategories[category];
}

const char* GetCategoryName(uint16_t category)
{
    return kCategories[category].name;
}

const uint8_t* GetCategoryColor(uint16_t category)
{
    // Points at exactly four bytes with no terminator.
    return kCategories[category].rgba;
}
