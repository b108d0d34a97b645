/*
 * Gives EditorExtension its stored form, which is just Object's since the class adds no fields,
 * and registers it as abstract.
 */
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

EditorExtension::~EditorExtension() = default;

template <class TransferFunction>
void EditorExtension::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(EditorExtension, kClassIDEditorExtension, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(EditorExtension)
