#include "Modules/Animation/Motion.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

Motion::Motion(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
Motion::~Motion() = default;

template <class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(Motion, kClassIDMotion, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(Motion)
