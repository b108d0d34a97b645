/*
 * Registers the flare layer component and passes serialization straight to its base class, as the
 * component adds no fields of its own to store.
 */
#include "Runtime/Camera/Flares/FlareLayer.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions.h"

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

template <class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(FlareLayer, kClassIDFlareLayer, kTypeIsSealed)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)
