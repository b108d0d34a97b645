/*
 * Answers questions about the installed application from its main bundle and keeps what it learns
 * for the process. The text getters share one pattern: take the record's mutex, fill the member
 * while it is still empty, and return a copy. The install mode is decided separately under a once
 * flag, by reading the embedded profile and passing its bytes to the parser, and the installer
 * name builds on it. The free functions below the record keep their own function-local statics or
 * ask the shared UIApplication each time.
 */
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include <atomic>
#include <cstring>
#include <string>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPropertyList.h"
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// The last path component with any extension left on: "/apps/Game.app" gives "Game.app", and a
// path without a slash is returned whole.
core::string QueryApplicationName()
{
    const char* bundle = ShellBundleFolder();
    if (bundle == nullptr)
        return core::string();
    const char* slash = strrchr(bundle, '/');
    return core::string(slash != nullptr ? slash + 1 : bundle);
}

// A missing key and a value that is not a string both come back as an empty text, which the
// getters treat as not yet known.
core::string InfoString(const char* key)
{
    NSPropertyListValue value;
    if (!NSBundle::mainBundle()->objectForInfoDictionaryKey(key, value) || value.kind != NSPropertyListValue::kString)
        return core::string(kMemString);
    return core::string(value.string.data(), value.string.size(), kMemString);
}

// Builds a new string from the characters and the size. The getters call it in their return
// statement, so the copy is finished before the lock is released.
core::string CopyOf(const core::string& text)
{
    return core::string(text.c_str(), text.size(), kMemString);
}

// The whole provisioning profile of the main bundle; empty when there is none.
std::string ReadProvisioningProfile()
{
    const std::string path = NSBundle::mainBundle()->pathForResource("embedded", "mobileprovision");
    if (path.empty())
        return std::string();
    FILE* file = fopen(path.c_str(), "rbe");
    if (file == nullptr)
        return std::string();
    std::string bytes;
    char buffer[4096];
    size_t got;
    // A profile is a few kilobytes; anything beyond the property-list limit is not one.
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0 && bytes.size() <= kPropertyListMaxFileSize)
        bytes.append(buffer, got);
    fclose(file);
    // The loop stops only after the chunk that crosses the limit has been appended, so a larger
    // size here marks an oversized file. It is dropped whole, not parsed as a truncated list.
    return bytes.size() <= kPropertyListMaxFileSize ? bytes : std::string();
}

// Null is accepted so that the result of Find can be passed straight in; a value of another kind,
// such as the string "true", does not count.
bool IsTrue(const NSPropertyListValue* value)
{
    return value != nullptr && value->kind == NSPropertyListValue::kBool && value->integer != 0;
}

RuntimeStatic<ApplicationInfo> s_ApplicationInfo(kMemManager, 16, "", "");
} // namespace

int32_t InstallModeFromProvisioningProfile(const char* bytes, size_t length)
{
    if (bytes == nullptr)
        return ApplicationInfo::kInstallModeStore;
    // The property list sits inside the profile's signature envelope.
    const std::string text(bytes, length);
    // The closing tag is searched from the opening one, so a stray "</plist>" earlier in the
    // envelope is ignored. For "xx<plist>A</plist>yy" start is 2 and end is 10; the substring
    // "<plist>A" stops before the closing tag, which is why the tag is added again below.
    const size_t start = text.find("<plist");
    const size_t end = start == std::string::npos ? std::string::npos : text.find("</plist>", start);
    if (end == std::string::npos)
        return ApplicationInfo::kInstallModeStore;
    const std::string plist = text.substr(start, end - start) + "</plist>";
    NSPropertyListValue profile;
    std::string error;
    if (!NSPropertyListFromXML(plist.data(), plist.size(), profile, error))
        return ApplicationInfo::kInstallModeStore;
    // Tested before the device list, so a profile that has both is reported as an enterprise
    // build.
    if (IsTrue(profile.Find("ProvisionsAllDevices")))
        return ApplicationInfo::kInstallModeEnterprise;
    // An absent, wrongly typed or empty device list falls through to the store's mode at the end.
    const NSPropertyListValue* devices = profile.Find("ProvisionedDevices");
    if (devices != nullptr && devices->kind == NSPropertyListValue::kArray && !devices->array.empty())
    {
        const NSPropertyListValue* entitlements = profile.Find("Entitlements");
        const bool taskAllowed = entitlements != nullptr && IsTrue(entitlements->Find("get-task-allow"));
        return taskAllowed ? ApplicationInfo::kInstallModeDevelopment : ApplicationInfo::kInstallModeAdHoc;
    }
    return ApplicationInfo::kInstallModeStore;
}

ApplicationInfo::ApplicationInfo()
    : m_ApplicationIdentifier(kMemString),
      m_ApplicationName(kMemString),
      m_Version(kMemString),
      m_InstallerName(kMemString)
{
}

core::string ApplicationInfo::GetApplicationIdentifier()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_ApplicationIdentifier.empty())
        m_ApplicationIdentifier = InfoString("CFBundleIdentifier");
    return CopyOf(m_ApplicationIdentifier);
}

core::string ApplicationInfo::GetApplicationName()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_ApplicationName.empty())
        m_ApplicationName = QueryApplicationName();
    return CopyOf(m_ApplicationName);
}

core::string ApplicationInfo::GetVersion()
{
    Mutex::AutoLock lock(m_Mutex);
    // Each source is tried only while the text is still empty, so an empty short version string
    // also falls back to the next one.
    if (m_Version.empty())
    {
        m_Version = InfoString("CFBundleShortVersionString");
        if (m_Version.empty())
            m_Version = InfoString("CFBundleVersion");
        const PlayerSettings* settings = GetPlayerSettings();
        if (m_Version.empty() && settings != nullptr)
            m_Version = CopyOf(settings->bundleVersion);
    }
    return CopyOf(m_Version);
}

core::string ApplicationInfo::GetInstallerName()
{
    // Asked before the mutex is taken, because GetInstallMode enters the once block and locks the
    // same mutex inside it. Holding the mutex here could leave this thread waiting for the once
    // block while the thread running it waits for the mutex.
    const bool store = GetInstallMode() == kInstallModeStore;
    Mutex::AutoLock lock(m_Mutex);
    if (m_InstallerName.empty() && store)
        m_InstallerName = "Apple Store";
    return CopyOf(m_InstallerName);
}

int32_t ApplicationInfo::GetInstallMode()
{
    // Later callers skip the file read, and concurrent first callers wait until the mode is
    // stored. A missing profile is a final answer too: it yields the store's mode, not the unknown
    // one.
    std::call_once(m_InstallModeOnce,
                   [this]
                   {
                       Mutex::AutoLock lock(m_Mutex);
                       if (m_InstallMode != kInstallModeUnknown)
                           return;
                       const std::string profile = ReadProvisioningProfile();
                       m_InstallMode = InstallModeFromProvisioningProfile(profile.data(), profile.size());
                   });
    Mutex::AutoLock lock(m_Mutex);
    return m_InstallMode;
}

ApplicationInfo& GetApplicationInfo()
{
    return *s_ApplicationInfo;
}

bool IsIPhoneModel()
{
    static const bool s_IsIPhone = []
    {
        // A null model gives false, and that answer is kept as well.
        const char* model = QueryModelIdentifier();
        return model != nullptr && strncmp(model, "iPhone", 6) == 0;
    }();
    return s_IsIPhone;
}

const char* GetLaunchStoryboardName()
{
    static std::once_flag s_Once;
    static std::string s_Name;
    static bool s_Found = false;
    std::call_once(s_Once,
                   []
                   {
                       NSPropertyListValue value;
                       s_Found = NSBundle::mainBundle()->objectForInfoDictionaryKey("UILaunchStoryboardName", value) &&
                                 value.kind == NSPropertyListValue::kString;
                       if (s_Found)
                           s_Name = value.string;
                   });
    // The pointer stays valid because the string is not changed after the once block. The flag,
    // not the text, decides: a present but empty name returns "" and not null.
    return s_Found ? s_Name.c_str() : nullptr;
}

bool IsIdleTimerEnabled()
{
    return !UIApplication::sharedApplication()->isIdleTimerDisabled();
}

// The platform's switch has the opposite sense, so both accessors negate it.
void SetIdleTimerEnabled(bool enabled)
{
    UIApplication::sharedApplication()->setIdleTimerDisabled(!enabled);
}
