/*
 * Defines two object classes that the serialization tests transfer, and a test environment that
 * registers them before the tests run. CheckConsistency and AwakeFromLoad count their calls, so a
 * test can tell how often each was reached.
 */
#include "Runtime/Serialize/Tests/SerializeTestObjects.h"
#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

SerializeTestObject::SerializeTestObject(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Text(kMemString), m_Parts(kMemTempAlloc)
{
}

SerializeTestObject::~SerializeTestObject() = default;

void SerializeTestObject::CheckConsistency()
{
    ++m_Checks;
}

void SerializeTestObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ++m_Awakes;
}

template <class TransferFunction>
void SerializeTestObject::Transfer(TransferFunction& transfer)
{
    // The base class's fields go first, and the order of these calls is the order of the stored
    // fields, so moving a line changes both stream and type tree.
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Owned, "m_Owned", kMetaStrongReference);
    transfer.Transfer(m_Seen, "m_Seen");
    transfer.Transfer(m_Parts, "m_Parts", kMetaStrongReference);
}

IMPLEMENT_OBJECT_CLASS(SerializeTestObject, kSerializeTestObjectClassID, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(SerializeTestObject)

SerializeOtherTestObject::SerializeOtherTestObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

SerializeOtherTestObject::~SerializeOtherTestObject() = default;

template <class TransferFunction>
void SerializeOtherTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The flush falls after the base class's fields and before m_Weight, so the transfer has to
    // carry on once the caches have been flushed under it.
    if (m_FlushWhileTransferred)
        GlobalCallbacks::Get().flushSerializationCaches.Invoke(nullptr);
    transfer.Transfer(m_Weight, "m_Weight");
}

IMPLEMENT_OBJECT_CLASS(SerializeOtherTestObject, kSerializeOtherTestObjectClassID, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(SerializeOtherTestObject)

namespace
{
class SerializeObjectEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterEngineClasses();
        for (const ClassCodeRegistration* code = GetFirstClassCodeRegistration(); code != nullptr; code = code->next)
        {
            // Classes with engine IDs are left to the call above; this loop adds the others.
            if (!IsEngineClassID(code->classID))
                RegisterLinkedClass(*code, "Tests");
        }
        // Numbering comes after both registration steps, so that the test classes get indices too.
        TypeManager::Get().AssignRuntimeTypeIndices();
        // What the persistent manager's creation registers at engine start.
        RegisterStandardTypeConversions();
    }

    void TearDown() override { FlushTypeTreeCaches(); }
};

// This runs during static initialization, ahead of RUN_ALL_TESTS. GoogleTest takes ownership of
// the environment and deletes it, so nothing here may.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new SerializeObjectEnvironment);
} // namespace
