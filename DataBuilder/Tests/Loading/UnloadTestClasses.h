#pragma once
// Classes for the tests of unloading and batch deletion: assets that hold references, one of a
// class whose references the unused-asset collection does not follow, a component with a
// reference, and a record of the threads on which their destructors ran.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Component.h"

// The names of the threads on which destructors of these classes ran, in order.
std::vector<std::string> TakeDestructorThreadNames();

class UnloadTestAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(UnloadTestAsset, NamedObject)

    UnloadTestAsset(MemLabelId label, ObjectCreationMode mode);
    ~UnloadTestAsset() override;

    PPtr<Object> m_Reference;
    PPtr<Object> m_Other;
    // When set, visiting the references creates an object (a collection that loads).
    static bool s_CreateObjectWhileTraced;
};

class UnloadTestNoTraceAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(UnloadTestNoTraceAsset, NamedObject)

    UnloadTestNoTraceAsset(MemLabelId label, ObjectCreationMode mode);
    ~UnloadTestNoTraceAsset() override;
    bool HasNoObjectReferences() const override { return true; }

    PPtr<Object> m_Reference;
};

class UnloadTestComponent : public Component
{
    DECLARE_OBJECT_CLASS(UnloadTestComponent, Component)

    UnloadTestComponent(MemLabelId label, ObjectCreationMode mode);
    ~UnloadTestComponent() override;

    PPtr<Object> m_Reference;
};
