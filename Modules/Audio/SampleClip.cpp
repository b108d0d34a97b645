#include "Modules/Audio/SampleClip.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions.h"

SampleClip::SampleClip(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

SampleClip::~SampleClip() = default;

template <class TransferFunction>
void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(SampleClip, 271, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(SampleClip)
