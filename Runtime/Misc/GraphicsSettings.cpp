#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

GraphicsSettings::~GraphicsSettings() = default;

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(GraphicsSettings, kClassIDGraphicsSettings, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
