#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include <cstring>
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// This platform has no bundle information dictionary, store receipt or provisioning profile:
// the application is named after its bundle folder and nothing else is known.
core::string QueryApplicationName()
{
    const char* bundle = GetApplicationBundlePath();
    if (bundle == nullptr)
        return core::string();
    const char* slash = strrchr(bundle, '/');
    return core::string(slash != nullptr ? slash + 1 : bundle);
}

core::string CopyOf(const core::string& text)
{
    return core::string(text.c_str(), text.size(), kMemString);
}

RuntimeStatic<ApplicationInfo> s_ApplicationInfo(kMemManager, 16, "", "");
} // namespace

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
    return CopyOf(m_Version);
}

core::string ApplicationInfo::GetInstallerName()
{
    Mutex::AutoLock lock(m_Mutex);
    return CopyOf(m_InstallerName);
}

int32_t ApplicationInfo::GetInstallMode()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_InstallMode;
}

ApplicationInfo& GetApplicationInfo()
{
    return *s_ApplicationInfo;
}
