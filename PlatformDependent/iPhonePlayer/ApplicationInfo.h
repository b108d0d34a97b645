#pragma once
// The process-wide record of the installed application's identity, which the analytics reads.
// Each answer is asked of the platform on first use and kept; an empty text counts as not yet
// known and is asked again on the next call.
#include <cstdint>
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

    core::string GetApplicationIdentifier();
    core::string GetApplicationName();
    core::string GetVersion();
    core::string GetInstallerName();
    int32_t GetInstallMode();

private:
    core::string m_ApplicationIdentifier;
    core::string m_ApplicationName;
    core::string m_Version;
    core::string m_InstallerName;
    int32_t m_InstallMode = kInstallModeUnknown;
    Mutex m_Mutex;
};

ApplicationInfo& GetApplicationInfo();
