/*
 * Keeps a list of custom joystick names behind the connected controllers' names and gives both one
 * shared index range. IndexOf is the only function that adds names or refreshes the controller
 * list; the others work on what it left behind.
 */
#include "Runtime/Input/JoystickNames.h"
#include <cstring>
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
struct CustomEntry
{
    core::string name;
    int32_t value;
};

// The initial -2.0 works even if the clock reads 0 at the first lookup: 0 - (-2.0) is 2, more than
// the one second required.
struct Registry
{
    // Before any refresh: far enough back that the first lookup refreshes.
    double lastRefresh = -2.0;
    std::vector<core::string> controllerNames;
    std::vector<CustomEntry> custom;
    JoystickNames::RefreshFunction refresh = nullptr;
    double (*clock)() = nullptr;
};

Registry& GetRegistry()
{
    static Registry s_Registry;
    return s_Registry;
}

double Now()
{
    const Registry& registry = GetRegistry();
    return registry.clock != nullptr ? registry.clock() : GetTimeSinceStartup();
}
} // namespace

namespace JoystickNames
{
void SetRefreshFunction(RefreshFunction refresh)
{
    GetRegistry().refresh = refresh;
}

void SetClock(double (*clock)())
{
    GetRegistry().clock = clock;
}

// The result is valid for the current controller list only: a custom entry at position 0 has index
// 3 with three controllers and 2 once one is gone. An absent name without add returns before any
// refresh.
int IndexOf(const char* name, bool add)
{
    if (name == nullptr)
        return -1;
    Registry& registry = GetRegistry();
    size_t position = registry.custom.size();
    for (size_t i = 0; i < registry.custom.size(); ++i)
    {
        if (std::strcmp(registry.custom[i].name.c_str(), name) == 0)
        {
            position = i;
            break;
        }
    }
    if (position == registry.custom.size())
    {
        if (!add)
            return -1;
        registry.custom.push_back(CustomEntry{core::string(name), 1});
    }
    const double now = Now();
    if (now - registry.lastRefresh > 1.0)
    {
        registry.lastRefresh = now;
        if (registry.refresh != nullptr)
            registry.refresh(registry.controllerNames);
        else
            registry.controllerNames.clear();
    }
    return static_cast<int>(registry.controllerNames.size() + position);
}

void SetValue(const char* name, int32_t value)
{
    if (name == nullptr)
        return;
    for (CustomEntry& entry : GetRegistry().custom)
    {
        if (std::strcmp(entry.name.c_str(), name) == 0)
            entry.value = value;
    }
}

int32_t GetValue(const char* name)
{
    if (name == nullptr)
        return 0;
    for (const CustomEntry& entry : GetRegistry().custom)
    {
        if (std::strcmp(entry.name.c_str(), name) == 0)
            return entry.value;
    }
    return 0;
}

const std::vector<core::string>& GetControllerNames()
{
    return GetRegistry().controllerNames;
}

// The refresh function and the clock stay installed, so the next successful IndexOf reads the
// controllers again.
void Clear()
{
    Registry& registry = GetRegistry();
    registry.lastRefresh = -2.0;
    registry.controllerNames.clear();
    registry.custom.clear();
}
} // namespace JoystickNames
