#pragma once
// The process-wide record of the installed application's identity, which the analytics reads,
// and the other answers about the application and the device's settings.
//
// The record's answers come from the main bundle: its information dictionary ("Info.plist") and
// its provisioning profile ("embedded.mobileprovision"). A text answer is asked for on first use
// and kept; an empty text counts as not yet known and is asked for again on the next call.
#include <cstdint>
#include <mutex>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

class ApplicationInfo
{
public:
    enum InstallMode : int32_t
    {
        kInstallModeUnknown = 0,
        kInstallModeStore = 1,
        kInstallModeDevelopment = 2,
        kInstallModeAdHoc = 3,
        kInstallModeEnterprise = 4,
    };

    ApplicationInfo();
    ApplicationInfo(const ApplicationInfo&) = delete;
    ApplicationInfo& operator=(const ApplicationInfo&) = delete;

    // The bundle's "CFBundleIdentifier" (reverse-domain form).
    core::string GetApplicationIdentifier();
    // The bundle folder's name.
    core::string GetApplicationName();
    // "CFBundleShortVersionString", else "CFBundleVersion", else the player settings'
    // bundleVersion.
    core::string GetVersion();
    // "Apple Store" when the install mode is the store's, else empty.
    core::string GetInstallerName();
    // Decided once per process from the provisioning profile: none (or one that does not read)
    // is the store's; one that provisions all devices is an enterprise build; one with a device
    // list is a development build when its entitlements allow task access, else ad hoc.
    int32_t GetInstallMode();

private:
    core::string m_ApplicationIdentifier;
    core::string m_ApplicationName;
    core::string m_Version;
    core::string m_InstallerName;
    int32_t m_InstallMode = kInstallModeUnknown;
    std::once_flag m_InstallModeOnce;
    Mutex m_Mutex;
};

ApplicationInfo& GetApplicationInfo();

// The install mode a provisioning profile's bytes give (the property list between "<plist" and
// "</plist>"); the store's when there is none or it does not read.
int32_t InstallModeFromProvisioningProfile(const char* bytes, size_t length);

// True when the device's model identifier begins with "iPhone"; computed once.
bool IsIPhoneModel();
// The bundle's "UILaunchStoryboardName", copied on the first call; null when absent, and then
// not looked up again.
const char* GetLaunchStoryboardName();
// Whether the device may dim and lock the screen when nobody touches it.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
