#pragma once
// The project's cloud-service settings (manager-context slot 17): a master switch, a test mode,
// the analytics endpoints and five embedded records (crash reporting, purchasing, analytics,
// ads, performance reporting). Loaded with the global managers; afterwards only Reset and the
// records' enabled setters change it. Purchasing never stays on while analytics is off:
// enabling purchasing enables analytics, disabling analytics disables purchasing.
//
//   const TevraConnectSettings* connect = GetConnectSettingsPtr();   // null before loading
//   if (connect != nullptr && connect->m_Enabled && connect->m_Analytics.m_Enabled) ...
#include <cstdint>
#include <vector>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/CoreString.h"

class TevraConnectSettings;

class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() = default;
    virtual void SetOwner(TevraConnectSettings* owner) { m_Owner = owner; }
    virtual void Reset() { m_Enabled = false; }
    virtual void OnOwnerDestroyed() {}
    // Stores the value only when it differs.
    virtual void SetEnabled(bool enabled) { SetEnabledIfChanged(enabled); }
    virtual void SetEnabledIfChanged(bool enabled)
    {
        if (m_Enabled != enabled)
            m_Enabled = enabled;
    }
    virtual void StoreEnabled(bool enabled) { m_Enabled = enabled; }

    TevraConnectSettings* m_Owner = nullptr;
    bool m_Enabled = false;
};

class CrashReportingSettings : public BaseConnectSettings
{
public:
    // The event URL keeps its value.
    void Reset() override;
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_EventUrl, "m_EventUrl");
        transfer.Align();
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_LogBufferSize, "m_LogBufferSize");
        transfer.Align();
    }
    core::string m_EventUrl;
    uint32_t m_LogBufferSize = 10;
};

class TevraPurchasingSettings : public BaseConnectSettings
{
public:
    void Reset() override;
    // Enabling purchasing also enables analytics.
    void SetEnabled(bool enabled) override;
    static const char* GetTypeString() { return "TevraPurchasingSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
    }
    bool m_TestMode = false;
};

class TevraAnalyticsSettings : public BaseConnectSettings
{
public:
    void Reset() override;
    // Disabling analytics also disables purchasing.
    void SetEnabled(bool enabled) override;
    static const char* GetTypeString() { return "TevraAnalyticsSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
        transfer.Align();
    }
    bool m_TestMode = false;
    bool m_InitializeOnStartup = true;
};

class TevraAdsSettings : public BaseConnectSettings
{
public:
    void Reset() override;
    static const char* GetTypeString() { return "TevraAdsSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
        transfer.Transfer(m_GameId, "m_GameId");
        transfer.Align();
    }
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_GameId;
};

class PerformanceReportingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "PerformanceReportingSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }
};

class TevraConnectSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TevraConnectSettings, GlobalGameManager)

public:
    TevraConnectSettings(MemLabelId label, ObjectCreationMode mode);
    ~TevraConnectSettings() override;

    // Switches off and the records reset; the endpoints keep their values.
    void Reset() override;
    // The five records in their fixed order: crash reporting, purchasing, analytics, ads,
    // performance reporting.
    const std::vector<BaseConnectSettings*>& GetSubSettings() const { return m_SubSettings; }

    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_EventOldUrl;
    core::string m_EventUrl;
    core::string m_ConfigUrl;
    int32_t m_TestInitMode = 0;
    CrashReportingSettings m_CrashReporting;
    TevraPurchasingSettings m_Purchasing;
    TevraAnalyticsSettings m_Analytics;
    TevraAdsSettings m_Ads;
    PerformanceReportingSettings m_PerformanceReporting;

private:
    void RegisterSubSettings(BaseConnectSettings& settings);
    std::vector<BaseConnectSettings*> m_SubSettings;
};

// The object in slot 17; null while the global managers are not loaded.
TevraConnectSettings* GetConnectSettingsPtr();

// The analytics user id that earlier versions kept in "<persistent>/Tevra/<project>/Analytics/
// values" (else ".../Cloud/Analytics/values"): the text between "\"userid\":\"" and the next
// quote. Empty when no file opens, it is empty, or the key or the closing quote is missing. The
// first form reads the player's persistent data folder and cloud project id.
core::string ReadLegacyAnalyticsUserId();
core::string ReadLegacyAnalyticsUserId(const core::string& persistentFolder, const core::string& projectId);
