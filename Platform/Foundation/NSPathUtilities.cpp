#include "Platform/Foundation/NSPathUtilities.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace
{
struct FolderText
{
    char text[PATH_MAX];
    bool computed;
    bool valid;
};

struct FolderKind
{
    NSSearchPathDirectory directory;
    const char* xdgVariable;
    const char* underHome;
};

const FolderKind kFolderKinds[] = {
    {NSLibraryDirectory, "XDG_DATA_HOME", ".local/share"},
    {NSDocumentDirectory, "XDG_DOCUMENTS_DIR", "Documents"},
    {NSCachesDirectory, "XDG_CACHE_HOME", ".cache"},
};
constexpr int kFolderKindCount = sizeof(kFolderKinds) / sizeof(kFolderKinds[0]);

struct FolderState
{
    std::mutex mutex;
    char homeOverride[PATH_MAX] = {};
    FolderText home = {};
    FolderText expanded[kFolderKindCount] = {};
    FolderText tilde[kFolderKindCount] = {};
};

FolderState& GetState()
{
    static FolderState s_State;
    return s_State;
}

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// A text that does not fit counts as none.
void Store(FolderText& slot, const char* text)
{
    slot.computed = true;
    slot.valid = text != nullptr && text[0] != '\0' && strlen(text) < sizeof(slot.text);
    if (slot.valid)
        strcpy(slot.text, text);
    else
        slot.text[0] = '\0';
}

void StoreJoined(FolderText& slot, const char* base, const char* leaf)
{
    char joined[PATH_MAX];
    const size_t baseLength = strlen(base);
    const char* separator = baseLength > 0 && base[baseLength - 1] == '/' ? "" : "/";
    const int length = snprintf(joined, sizeof(joined), "%s%s%s", base, separator, leaf);
    Store(slot, length > 0 && static_cast<size_t>(length) < sizeof(joined) ? joined : nullptr);
}

const char* Home(FolderState& state)
{
    if (!state.home.computed)
    {
        if (state.homeOverride[0] != '\0')
            Store(state.home, state.homeOverride);
        else if (IsAbsolute(getenv("HOME")))
            Store(state.home, getenv("HOME"));
        else
        {
            passwd record;
            passwd* found = nullptr;
            char buffer[4096];
            if (getpwuid_r(getuid(), &record, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
                IsAbsolute(found->pw_dir))
                Store(state.home, found->pw_dir);
            else
                Store(state.home, nullptr);
        }
    }
    return state.home.valid ? state.home.text : nullptr;
}

void Reset(FolderState& state)
{
    state.home.computed = false;
    for (int i = 0; i < kFolderKindCount; ++i)
    {
        state.expanded[i].computed = false;
        state.tilde[i].computed = false;
    }
}
} // namespace

const char* NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, unsigned domainMask, bool expandTilde)
{
    if ((domainMask & NSUserDomainMask) == 0)
        return nullptr;
    int kind = -1;
    for (int i = 0; i < kFolderKindCount; ++i)
    {
        if (kFolderKinds[i].directory == directory)
            kind = i;
    }
    if (kind < 0)
        return nullptr;

    FolderState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    FolderText& slot = expandTilde ? state.expanded[kind] : state.tilde[kind];
    if (!slot.computed)
    {
        const char* xdg = state.homeOverride[0] == '\0' ? getenv(kFolderKinds[kind].xdgVariable) : nullptr;
        const char* home = Home(state);
        if (IsAbsolute(xdg))
            Store(slot, xdg);
        else if (home == nullptr)
            Store(slot, nullptr);
        else
            StoreJoined(slot, expandTilde ? home : "~", kFolderKinds[kind].underHome);
    }
    return slot.valid ? slot.text : nullptr;
}

const char* NSHomeDirectory()
{
    FolderState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return Home(state);
}

namespace foundation
{
bool SetHomeDirectory(const char* path)
{
    const bool reset = path == nullptr || path[0] == '\0';
    if (!reset && (!IsAbsolute(path) || strlen(path) >= PATH_MAX))
        return false;
    FolderState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    strcpy(state.homeOverride, reset ? "" : path);
    Reset(state);
    return true;
}
} // namespace foundation
