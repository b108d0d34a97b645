#pragma once
// Classes that exist only in the objects tests: an abstract base with two concrete subclasses,
// an unrelated class, and a script host. They count the virtual operations run on them.
#include <cstdint>
#include <functional>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

struct TestObjectCounters
{
    int resets = 0;
    int awakes = 0;
    int lastAwakeMode = -1;
    int cleanups = 0;
    int destructors = 0;
    // The instance ID the object table still gave for the object during CleanupBeforeDestroy.
    bool foundInTableDuringCleanup = false;
    // Order of Reset (1) and AwakeFromLoad (2), as digits.
    int sequence = 0;

    static TestObjectCounters& Get();
    void Clear() { *this = TestObjectCounters(); }
};

class TestObjectBase : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestObjectBase, NamedObject)

    TestObjectBase(MemLabelId label, ObjectCreationMode mode);
    ~TestObjectBase() override;
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;

    int32_t m_Value = 0;
    PPtr<TestObjectBase> m_Reference;
    dynamic_array<PPtr<TestObjectBase>> m_References;
};

class TestObjectA : public TestObjectBase
{
    DECLARE_OBJECT_CLASS(TestObjectA, TestObjectBase)

    TestObjectA(MemLabelId label, ObjectCreationMode mode);
    ~TestObjectA() override;

    // Held as a plain pointer, stored as a reference.
    TestObjectA* m_Partner = nullptr;
    float m_Weight = 0.0f;
};

class TestObjectB : public TestObjectBase
{
    DECLARE_OBJECT_CLASS(TestObjectB, TestObjectBase)

    TestObjectB(MemLabelId label, ObjectCreationMode mode);
    ~TestObjectB() override;
};

// Not derived from TestObjectBase.
class TestUnrelatedObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestUnrelatedObject, NamedObject)

    TestUnrelatedObject(MemLabelId label, ObjectCreationMode mode);
    ~TestUnrelatedObject() override;
};

// Carries the script-host attribute.
class TestScriptHost : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestScriptHost, NamedObject)

    TestScriptHost(MemLabelId label, ObjectCreationMode mode);
    ~TestScriptHost() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
};

// A record of which objects woke, in order.
std::vector<int32_t>& GetTestAwakeOrder();
// Called by TestObjectBase::AwakeFromLoad after it recorded the object, when set.
std::function<void(Object&)>& GetTestAwakeHook();
// Called when the data of a TestObjectBase starts to be read, when set.
std::function<void(Object&)>& GetTestReadHook();

// Class IDs of the test classes.
enum : int32_t
{
    kTestObjectBaseClassID = 910100,
    kTestObjectAClassID = 910101,
    kTestObjectBClassID = 910102,
    kTestUnrelatedClassID = 910103,
    kTestScriptHostClassID = 910104,
};
