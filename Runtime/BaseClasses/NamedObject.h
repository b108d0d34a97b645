#pragma once
// Base of the asset classes that carry a name: one field, "m_Name", held in the object's own
// memory label.
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Core/CoreString.h"

class NamedObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)

    NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode), m_Name(label) {}
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // Assigns the name when it differs; null counts as empty.
    void SetName(const char* name) override;

protected:
    core::string m_Name;
};
