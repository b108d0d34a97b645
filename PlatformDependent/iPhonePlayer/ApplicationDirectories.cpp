#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include "Runtime/Threads/Mutex.h"

namespace
{
enum { kMaxDirectoryPath = PATH_MAX + 1 };

struct DirectoryText
{
    char text[kMaxDirectoryPath];
    bool computed;
    bool valid;
};

struct DirectoryState
{
    Mutex mutex;
    char bundleOverride[kMaxDirectoryPath] = {};
    char homeOverride[kMaxDirectoryPath] = {};
    DirectoryText bundle = {};
    DirectoryText home = {};
    DirectoryText documents = {};
    DirectoryText caches = {};
};

DirectoryState& GetState()
{
    static DirectoryState s_State;
    return s_State;
}

// Copies text into the slot when it fits; a path that does not fit counts as none.
void Store(DirectoryText& slot, const char* text)
{
    slot.computed = true;
    slot.valid = text != nullptr && text[0] != '\0' && strlen(text) < sizeof(slot.text);
    if (slot.valid)
        strcpy(slot.text, text);
    else
        slot.text[0] = '\0';
}

void StoreJoined(DirectoryText& slot, const char* base, const char* leaf)
{
    char joined[kMaxDirectoryPath];
    const int length = snprintf(joined, sizeof(joined), "%s/%s", base, leaf);
    Store(slot, (length > 0 && static_cast<size_t>(length) < sizeof(joined)) ? joined : nullptr);
}

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

void ComputeBundle(DirectoryState& state)
{
    if (state.bundleOverride[0] != '\0')
    {
        Store(state.bundle, state.bundleOverride);
        return;
    }
    char executable[kMaxDirectoryPath];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
    {
        Store(state.bundle, nullptr);
        return;
    }
    executable[length] = '\0';
    char* slash = strrchr(executable, '/');
    if (slash == executable)
        slash[1] = '\0';
    else if (slash != nullptr)
        *slash = '\0';
    Store(state.bundle, executable);
}

void ComputeHome(DirectoryState& state)
{
    if (state.homeOverride[0] != '\0')
    {
        Store(state.home, state.homeOverride);
        return;
    }
    const char* home = getenv("HOME");
    if (IsAbsolute(home))
    {
        Store(state.home, home);
        return;
    }
    passwd entry;
    passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &result) == 0 && result != nullptr && IsAbsolute(result->pw_dir))
        Store(state.home, result->pw_dir);
    else
        Store(state.home, nullptr);
}

const char* EnsureHome(DirectoryState& state)
{
    if (!state.home.computed)
        ComputeHome(state);
    return state.home.valid ? state.home.text : nullptr;
}

// The shell's home folder is a sandbox: the user's XDG settings apply only without it.
void ComputeUnderHome(DirectoryState& state, DirectoryText& slot, const char* xdgVariable, const char* leaf)
{
    const char* xdg = state.homeOverride[0] == '\0' ? getenv(xdgVariable) : nullptr;
    if (IsAbsolute(xdg))
    {
        Store(slot, xdg);
        return;
    }
    const char* home = EnsureHome(state);
    if (home == nullptr)
        Store(slot, nullptr);
    else
        StoreJoined(slot, home, leaf);
}

const char* Get(DirectoryText DirectoryState::*member, void (*compute)(DirectoryState&))
{
    DirectoryState& state = GetState();
    Mutex::AutoLock lock(state.mutex);
    DirectoryText& slot = state.*member;
    if (!slot.computed)
        compute(state);
    return slot.valid ? slot.text : nullptr;
}

void SetOverride(char (&target)[kMaxDirectoryPath], const char* path)
{
    if (path != nullptr && strlen(path) < kMaxDirectoryPath)
        strcpy(target, path);
    else
        target[0] = '\0';
}
} // namespace

const char* GetApplicationBundlePath()
{
    return Get(&DirectoryState::bundle, &ComputeBundle);
}

const char* GetHomeDirectory()
{
    return Get(&DirectoryState::home, &ComputeHome);
}

const char* GetDocumentsDirectory()
{
    return Get(&DirectoryState::documents, [](DirectoryState& state) {
        ComputeUnderHome(state, state.documents, "XDG_DOCUMENTS_DIR", "Documents");
    });
}

const char* GetCachesDirectory()
{
    return Get(&DirectoryState::caches, [](DirectoryState& state) {
        ComputeUnderHome(state, state.caches, "XDG_CACHE_HOME", ".cache");
    });
}

void SetApplicationBundlePath(const char* path)
{
    DirectoryState& state = GetState();
    Mutex::AutoLock lock(state.mutex);
    SetOverride(state.bundleOverride, path);
    state.bundle.computed = false;
}

void SetHomeDirectory(const char* path)
{
    DirectoryState& state = GetState();
    Mutex::AutoLock lock(state.mutex);
    SetOverride(state.homeOverride, path);
    state.home.computed = false;
    state.documents.computed = false;
    state.caches.computed = false;
}
