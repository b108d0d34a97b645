#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

QualitySettings::~QualitySettings() = default;

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(QualitySettings, kClassIDQualitySettings, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings* GetQualitySettingsPtr()
{
    return DynamicObjectCast<QualitySettings>(GetManagerFromContext(ManagerContext::kQualitySettings));
}
