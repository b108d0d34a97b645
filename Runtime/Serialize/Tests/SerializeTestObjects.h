#pragma once
// Object classes of the serialization tests, and the object model brought up for them once per
// test executable (engine classes and these, numbered; no persistent manager: the streams of
// these tests hold instance IDs).
#include <cstdint>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

enum
{
    kSerializeTestObjectClassID = 930001,
    kSerializeOtherTestObjectClassID = 930002,
};

// Owns what m_Owned and m_Parts lead to (strong references); m_Seen is only looked at.
class SerializeTestObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(SerializeTestObject, NamedObject)

    SerializeTestObject(MemLabelId label, ObjectCreationMode mode);
    ~SerializeTestObject() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    int32_t m_Value = 0;
    core::string m_Text;
    PPtr<Object> m_Owned;
    PPtr<Object> m_Seen;
    dynamic_array<PPtr<Object>> m_Parts;
    int m_Checks = 0;
    int m_Awakes = 0;
};

class SerializeOtherTestObject : public NamedObject
{
    DECLARE_OBJECT_CLASS(SerializeOtherTestObject, NamedObject)

    SerializeOtherTestObject(MemLabelId label, ObjectCreationMode mode);
    ~SerializeOtherTestObject() override;

    float m_Weight = 0;
    // Flushes the serialization caches in the middle of every transfer, as a reload of the script
    // classes on another thread may.
    bool m_FlushWhileTransferred = false;
};
