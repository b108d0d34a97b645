/*
 * Implements small object classes that leave a trace of what the object system does to them.
 * Reset, AwakeFromLoad, CleanupBeforeDestroy and the destructor of the common base update one
 * process-wide counter record, while waking also appends to a shared order list. Two optional
 * hooks let a test run its own code during waking or at the start of a read. All this state
 * outlives the single test, so a test that expects exact values must clear it first, and a hook
 * stays set until it is replaced.
 */
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeAttributes.h"

TestObjectCounters& TestObjectCounters::Get()
{
    // A local static is built on the first call, so the record is ready whatever order the static
    // initializers run in.
    static TestObjectCounters counters;
    return counters;
}

std::vector<int32_t>& GetTestAwakeOrder()
{
    static std::vector<int32_t> order;
    return order;
}

std::function<void(Object&)>& GetTestAwakeHook()
{
    static std::function<void(Object&)> hook;
    return hook;
}

std::function<void(Object&)>& GetTestReadHook()
{
    static std::function<void(Object&)> hook;
    return hook;
}

// --- TestObjectBase ---

TestObjectBase::TestObjectBase(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_References(label)
{
}

TestObjectBase::~TestObjectBase()
{
    // Runs once for each destroyed TestObjectA or TestObjectB too, since both derive from this
    // class.
    ++TestObjectCounters::Get().destructors;
}

void TestObjectBase::Reset()
{
    TestObjectCounters& counters = TestObjectCounters::Get();
    ++counters.resets;
    // Appends the digit 1, as AwakeFromLoad appends 2: from 0, a Reset gives 1 and a following
    // awake gives 12. The modulo keeps the last five digits, so the number cannot overflow.
    counters.sequence = (counters.sequence * 10 + 1) % 100000;
    m_Value = 0;
}

void TestObjectBase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TestObjectCounters& counters = TestObjectCounters::Get();
    ++counters.awakes;
    counters.lastAwakeMode = mode;
    counters.sequence = (counters.sequence * 10 + 2) % 100000;
    GetTestAwakeOrder().push_back(GetInstanceID());
    if (GetTestAwakeHook())
        GetTestAwakeHook()(*this);
}

void TestObjectBase::CleanupBeforeDestroy()
{
    TestObjectCounters& counters = TestObjectCounters::Get();
    ++counters.cleanups;
    // Becomes true only if the lookup by ID still yields this very object, so it tells whether
    // cleanup ran before or after the table entry was removed.
    counters.foundInTableDuringCleanup = Object::IDToPointer(GetInstanceID()) == this;
}

template <class TransferFunction>
void TestObjectBase::Transfer(TransferFunction& transfer)
{
    // Runs before any field is transferred, so the hook sees the object as it was before its data
    // arrived. Writing never triggers it.
    if (transfer.IsReading() && GetTestReadHook())
        GetTestReadHook()(*this);
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Reference, "m_Reference");
    transfer.Transfer(m_References, "m_References");
}

// The abstract flag leaves this class without instances of its own: Object::CreateByType returns
// null for it, while a search by this type still finds its subclasses.
IMPLEMENT_OBJECT_CLASS(TestObjectBase, kTestObjectBaseClassID, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(TestObjectBase)

// --- TestObjectA ---

TestObjectA::TestObjectA(MemLabelId label, ObjectCreationMode mode) : TestObjectBase(label, mode) {}

TestObjectA::~TestObjectA() = default;

template <class TransferFunction>
void TestObjectA::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferObjectPointer(transfer, m_Partner, "m_Partner");
    transfer.Transfer(m_Weight, "m_Weight");
}

IMPLEMENT_OBJECT_CLASS(TestObjectA, kTestObjectAClassID, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestObjectA)

// --- TestObjectB ---

TestObjectB::TestObjectB(MemLabelId label, ObjectCreationMode mode) : TestObjectBase(label, mode) {}

TestObjectB::~TestObjectB() = default;

template <class TransferFunction>
void TestObjectB::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(TestObjectB, kTestObjectBClassID, kTypeIsSealed)
IMPLEMENT_OBJECT_SERIALIZE(TestObjectB)

// --- TestUnrelatedObject ---

TestUnrelatedObject::TestUnrelatedObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TestUnrelatedObject::~TestUnrelatedObject() = default;

template <class TransferFunction>
void TestUnrelatedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(TestUnrelatedObject, kTestUnrelatedClassID, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestUnrelatedObject)

// --- TestScriptHost ---

TestScriptHost::TestScriptHost(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TestScriptHost::~TestScriptHost() = default;

// This class does not derive from TestObjectBase, so it records its ID only and touches neither
// the counters nor the awake hook.
void TestScriptHost::AwakeFromLoad(AwakeFromLoadMode)
{
    GetTestAwakeOrder().push_back(GetInstanceID());
}

template <class TransferFunction>
void TestScriptHost::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS_FULL(TestScriptHost, kTestScriptHostClassID, kTypeNoFlags, "", nullptr, nullptr, nullptr,
                            kManagedObjectHostAttributes, 1)
IMPLEMENT_OBJECT_SERIALIZE(TestScriptHost)
