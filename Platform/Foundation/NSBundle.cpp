#include "Platform/Foundation/NSBundle.h"
#include <climits>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct BundleState
{
    std::mutex mutex;
    char overridePath[PATH_MAX] = {};
    char path[PATH_MAX] = {};
    bool computed = false;
    bool valid = false;
    // The main bundle's information dictionary, read on first use for the current path.
    NSPropertyListValue info;
    bool infoRead = false;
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
    state.infoRead = false;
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

// The information dictionary of the bundle at folder; an empty dictionary when the bundle has
// none, and a logged error when it has one that does not read.
NSPropertyListValue ReadInfo(const std::string& folder)
{
    NSPropertyListValue info;
    const std::string path = folder + "/Info.plist";
    std::string error;
    bool missing = false;
    if (!NSPropertyListReadFile(path.c_str(), info, error, &missing))
    {
        if (!missing)
            TEVRA_LOG_ERROR("The bundle information '%s' is unreadable: %s", path.c_str(), error.c_str());
        info = NSPropertyListValue();
    }
    else if (info.kind != NSPropertyListValue::kDictionary)
    {
        TEVRA_LOG_ERROR("The bundle information '%s' is not a dictionary", path.c_str());
        info = NSPropertyListValue();
    }
    info.kind = NSPropertyListValue::kDictionary;
    return info;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

NSBundle* NSBundle::mainBundle()
{
    static NSBundle s_MainBundle;
    return &s_MainBundle;
}

std::unique_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path)
{
    if (!IsFolder(path))
        return nullptr;
    std::unique_ptr<NSBundle> bundle(new NSBundle());
    bundle->m_Path = path;
    return bundle;
}

const char* NSBundle::bundlePath()
{
    if (!m_Path.empty())
        return m_Path.c_str();
    BundleState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.computed)
        Compute(state);
    return state.valid ? state.path : nullptr;
}

std::string NSBundle::pathForResource(const char* name, const char* type)
{
    const char* folder = bundlePath();
    if (folder == nullptr || name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr)
        return std::string();
    std::string path = std::string(folder) + "/" + name;
    if (type != nullptr && type[0] != '\0')
        path = path + "." + type;
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? path : std::string();
}

bool NSBundle::objectForInfoDictionaryKey(const char* key, NSPropertyListValue& out)
{
    out = NSPropertyListValue();
    if (!m_Path.empty())
    {
        const NSPropertyListValue info = ReadInfo(m_Path);
        const NSPropertyListValue* found = info.Find(key);
        if (found != nullptr)
            out = *found;
        return found != nullptr;
    }
    BundleState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.computed)
        Compute(state);
    if (!state.valid)
        return false;
    if (!state.infoRead)
    {
        state.info = ReadInfo(state.path);
        state.infoRead = true;
    }
    const NSPropertyListValue* found = state.info.Find(key);
    if (found != nullptr)
        out = *found;
    return found != nullptr;
}

std::string NSBundle::bundleIdentifier()
{
    NSPropertyListValue value;
    if (objectForInfoDictionaryKey("CFBundleIdentifier", value) && value.kind == NSPropertyListValue::kString)
        return value.string;
    return std::string();
}

bool NSBundle::SetMainBundlePath(const char* path)
{
    BundleState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (path != nullptr && strlen(path) >= sizeof(state.overridePath))
        return false;
    strcpy(state.overridePath, path != nullptr ? path : "");
    state.computed = false;
    state.infoRead = false;
    return true;
}
