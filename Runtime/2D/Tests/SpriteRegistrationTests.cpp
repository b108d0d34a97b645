// The sprite class as the registry holds it: its own record, filled from the build's table and
// the linked code.
#include <gtest/gtest.h>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"

// Compares the registry's record with facts taken from the class itself, so a wrong table entry or
// a lost registration shows up here.
TEST(SpriteRegistration, TheSpriteRecordIsFilledFromItsCodeAndTheBuildTable)
{
    const TypeRecord* record = TypeManager::Get().FindTypeByClassID(213);
    // Asserted, since the checks below dereference the record.
    ASSERT_NE(nullptr, record);
    // Pointer equality: a second record with the same contents would fail.
    EXPECT_EQ(Sprite::GetTypeStatic(), record) << "registered into the class's own record";
    EXPECT_STREQ("Sprite", record->className);
    EXPECT_STREQ("", record->classNamespace);
    EXPECT_STREQ("Core", record->module);
    EXPECT_EQ(NamedObject::GetTypeStatic(), record->base);
    // sizeof follows the class as compiled, so adding a member needs no change here.
    EXPECT_EQ(int32_t(sizeof(Sprite)), record->size);
    EXPECT_FALSE(record->isAbstract);
    EXPECT_FALSE(record->isSealed);
    EXPECT_EQ(nullptr, record->attributes);
    EXPECT_EQ(0u, record->attributeCount);

    const ClassCodeRegistration* code = FindClassCodeRegistration(213);
    ASSERT_NE(nullptr, code);
    // The sprite class registers no callbacks at all.
    EXPECT_EQ(nullptr, code->initCallback);
    EXPECT_EQ(nullptr, code->postInitCallback);
    EXPECT_EQ(nullptr, code->cleanupCallback);

    // The factory makes a sprite.
    ASSERT_NE(nullptr, record->factory);
    Sprite* sprite = CreateObjectFromCode<Sprite>();
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(record, sprite->GetType());
    // No fixture cleans up here, so the test destroys its own sprite.
    DestroySingleObject(sprite);
}
