#include "Platform/Foundation/NSBundle.h"
#include <climits>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
struct BundleState
{
    std::mutex mutex;
    char overridePath[PATH_MAX] = {};
    char path[PATH_MAX] = {};
    bool computed = false;
    bool valid = false;
};

BundleState& GetState()
{
    static BundleState s_State;
    return s_State;
}

void Compute(BundleState& state)
{
    state.computed = true;
    state.valid = false;
    if (state.overridePath[0] != '\0')
    {
        strcpy(state.path, state.overridePath);
        state.valid = true;
        return;
    }
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return;
    executable[length] = '\0';
    char* slash = strrchr(executable, '/');
    if (slash == nullptr)
        return;
    if (slash == executable)
        slash[1] = '\0';
    else
        *slash = '\0';
    strcpy(state.path, executable);
    state.valid = true;
}
} // namespace

NSBundle* NSBundle::mainBundle()
{
    static NSBundle s_MainBundle;
    return &s_MainBundle;
}

const char* NSBundle::bundlePath()
{
    BundleState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.computed)
        Compute(state);
    return state.valid ? state.path : nullptr;
}

bool NSBundle::SetMainBundlePath(const char* path)
{
    BundleState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (path != nullptr && strlen(path) >= sizeof(state.overridePath))
        return false;
    strcpy(state.overridePath, path != nullptr ? path : "");
    state.computed = false;
    return true;
}
