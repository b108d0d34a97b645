#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Levels(1)
{
}

QualitySettings::~QualitySettings() = default;

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void QualitySettings::SetQualityLevels(const std::vector<QualitySetting>& levels)
{
    m_Levels = levels.empty() ? std::vector<QualitySetting>(1) : levels;
    m_CurrentIndex = -1;
    SetCurrentIndex(0, true);
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    const int last = static_cast<int>(m_Levels.size()) - 1;
    const int clamped = index < 0 ? 0 : (index > last ? last : index);
    QualitySetting level = m_Levels[static_cast<size_t>(clamped)];
    if (!applyExpensiveChanges && m_CurrentIndex >= 0)
        level.antiAliasing = m_Current.antiAliasing;
    m_CurrentIndex = clamped;
    m_Current = level;
}

IMPLEMENT_OBJECT_CLASS(QualitySettings, kClassIDQualitySettings, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings* GetQualitySettingsPtr()
{
    return DynamicObjectCast<QualitySettings>(GetManagerFromContext(ManagerContext::kQualitySettings));
}
