#pragma once
// The layer between Object and most engine classes (NamedObject, GameObject, Component). It
// adds no fields and no behaviour in the player.
#include "Runtime/BaseClasses/Object.h"

class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object)

    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override;
};
