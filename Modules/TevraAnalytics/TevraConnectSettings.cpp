#include "Modules/TevraAnalytics/TevraConnectSettings.h"
#include <cstring>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

void CrashReportingSettings::Reset()
{
    m_Enabled = false;
    m_LogBufferSize = 10;
}

void TevraPurchasingSettings::Reset()
{
    m_Enabled = false;
    m_TestMode = false;
}

void TevraPurchasingSettings::SetEnabled(bool enabled)
{
    SetEnabledIfChanged(enabled);
    if (enabled && m_Owner != nullptr && !m_Owner->m_Analytics.m_Enabled)
        m_Owner->m_Analytics.SetEnabled(true);
}

void TevraAnalyticsSettings::Reset()
{
    m_Enabled = false;
    m_TestMode = false;
    m_InitializeOnStartup = true;
}

void TevraAnalyticsSettings::SetEnabled(bool enabled)
{
    SetEnabledIfChanged(enabled);
    if (!m_Enabled && m_Owner != nullptr && m_Owner->m_Purchasing.m_Enabled)
        m_Owner->m_Purchasing.SetEnabled(false);
}

void TevraAdsSettings::Reset()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_GameId.clear();
}

TevraConnectSettings::TevraConnectSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_SubSettings.reserve(5);
    RegisterSubSettings(m_CrashReporting);
    RegisterSubSettings(m_Purchasing);
    RegisterSubSettings(m_Analytics);
    RegisterSubSettings(m_Ads);
    RegisterSubSettings(m_PerformanceReporting);
}

TevraConnectSettings::~TevraConnectSettings()
{
    for (BaseConnectSettings* settings : m_SubSettings)
        settings->OnOwnerDestroyed();
}

void TevraConnectSettings::RegisterSubSettings(BaseConnectSettings& settings)
{
    m_SubSettings.push_back(&settings);
    settings.SetOwner(this);
}

void TevraConnectSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    for (BaseConnectSettings* settings : m_SubSettings)
        settings->Reset();
}

template <class TransferFunction>
void TevraConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_EventOldUrl, "m_EventOldUrl");
    transfer.Align();
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Align();
    transfer.Transfer(m_ConfigUrl, "m_ConfigUrl");
    transfer.Align();
    transfer.Transfer(m_TestInitMode, "m_TestInitMode");
    transfer.Align();
    transfer.Transfer(m_CrashReporting, "CrashReportingSettings");
    transfer.Transfer(m_Purchasing, "TevraPurchasingSettings");
    transfer.Transfer(m_Analytics, "TevraAnalyticsSettings");
    transfer.Transfer(m_Ads, "TevraAdsSettings");
    transfer.Transfer(m_PerformanceReporting, "PerformanceReportingSettings");
}

TevraConnectSettings* GetConnectSettingsPtr()
{
    return DynamicObjectCast<TevraConnectSettings>(GetManagerFromContext(ManagerContext::kTevraConnectSettings));
}

namespace
{
bool ConnectSettingsReadWholeFile(const core::string& path, core::string& content)
{
    // A missing file is the usual case, not an error worth a log line.
    if (!IsFileCreated(path))
        return false;
    File file;
    if (!file.Open(path, kFileOpenRead))
        return false;
    const uint64_t length = file.GetFileLength();
    content.resize(static_cast<size_t>(length));
    const size_t read = length != 0 ? file.Read(0, &content[0], content.size()) : 0;
    content.resize(read);
    file.Close();
    return true;
}
} // namespace

core::string ReadLegacyAnalyticsUserId(const core::string& persistentFolder, const core::string& projectId)
{
    core::string content;
    const core::string folder = persistentFolder + "/Tevra/" + projectId;
    if (!ConnectSettingsReadWholeFile(AppendPathName(folder + "/Analytics", "values"), content) &&
        !ConnectSettingsReadWholeFile(AppendPathName(folder + "/Cloud/Analytics", "values"), content))
        return core::string();
    static const char kUserIdKey[] = "\"userid\":\"";
    const size_t key = content.find(kUserIdKey);
    if (key == core::string::npos)
        return core::string();
    const size_t start = key + strlen(kUserIdKey);
    const size_t end = content.find('"', start);
    if (end == core::string::npos)
        return core::string();
    return content.substr(start, end - start);
}

core::string ReadLegacyAnalyticsUserId()
{
    const PlayerSettings* player = GetPlayerSettings();
    return ReadLegacyAnalyticsUserId(GetLocalFileSystemHandler().GetPersistentDataPath(),
                                     player != nullptr ? player->cloudProjectId : core::string());
}

IMPLEMENT_OBJECT_CLASS(TevraConnectSettings, 310, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TevraConnectSettings)
