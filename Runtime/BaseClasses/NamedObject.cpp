/*
 * Implements the name's assignment and its serialization, which follows the base class's own
 * fields.
 */
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include <cstring>
#include "Runtime/BaseClasses/ObjectDefines.h"

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    // Passing the object's own GetName() compares equal here, so the string is not assigned from
    // its own buffer.
    if (strcmp(m_Name.c_str(), name) != 0)
        m_Name.assign(name);
}

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", kMetaHideInEditor | kMetaSkipInFlaggedTransfers);
}

IMPLEMENT_OBJECT_CLASS(NamedObject, kClassIDNamedObject, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
