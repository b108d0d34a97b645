#include "Modules/Animation/Motion.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

Motion::Motion(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Users(this, kMemDynamicArray) {}
Motion::~Motion() = default;

void Motion::CleanupBeforeDestroy()
{
    m_Users.Clear();
    m_ChangeCallbacks.NotifyAndDetach();
    Super::CleanupBeforeDestroy();
}

template <class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(Motion, kClassIDMotion, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(Motion)
