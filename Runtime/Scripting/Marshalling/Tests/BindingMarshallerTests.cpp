#include <gtest/gtest.h>
#include <cstdint>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/Marshalling/ValueArrayMarshaller.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(ScriptingStringMarshallerTest, ConvertsOnFirstUseAndGivesEmptyTextForNull)
{
    ScriptingStringMarshaller marshaller;
    ScriptingStringPtr text = osk::NewString("Mech \xC3\xA9lite \xE2\x9C\x93");
    marshaller.Init(text);
    EXPECT_FALSE(marshaller.IsMarshalled());
    EXPECT_FALSE(marshaller.IsNull());
    osk::Collect();
    EXPECT_EQ(marshaller.GetString(), core::string("Mech \xC3\xA9lite \xE2\x9C\x93"));
    EXPECT_TRUE(marshaller.IsMarshalled());
    EXPECT_STREQ(marshaller.GetUtf8OrNull(), "Mech \xC3\xA9lite \xE2\x9C\x93");

    // Init starts over: a null string is the empty text as required text, null as optional.
    marshaller.Init(nullptr);
    EXPECT_FALSE(marshaller.IsMarshalled());
    EXPECT_TRUE(marshaller.IsNull());
    EXPECT_EQ(marshaller.GetUtf8OrNull(), nullptr);
    EXPECT_STREQ(marshaller.GetUtf8(), "");

    marshaller.Init(osk::NewString(""));
    EXPECT_STREQ(marshaller.GetUtf8OrNull(), "");
}

ScriptingArrayPtr IntArray(std::initializer_list<int32_t> values)
{
    ScriptingArrayPtr array = osk::NewArray(osk::Corlib().int32, static_cast<uintptr_t>(values.size()));
    int32_t* elements = osk::ArrayElements<int32_t>(array.Get());
    for (int32_t value : values)
        *elements++ = value;
    return array;
}

TEST(ValueArrayMarshallerTest, NullAndEmptyArraysAreEmpty)
{
    for (ScriptingArrayPtr array : {ScriptingArrayPtr(), IntArray({})})
    {
        ValueArrayCopyMarshaller<int32_t> copy(array);
        ValueArrayViewMarshaller<int32_t> view(array);
        EXPECT_TRUE(copy.GetArray().empty());
        EXPECT_TRUE(view.GetArray().empty());
        EXPECT_EQ(view.GetArray().begin(), view.GetArray().end());
    }
}

TEST(ValueArrayMarshallerTest, TheCopyOwnsItsElementsAndTheViewReadsTheScriptStorage)
{
    ScriptingArrayPtr array = IntArray({4, 5, 6});
    ValueArrayCopyMarshaller<int32_t> copy(array);
    ValueArrayViewMarshaller<int32_t> view(array);
    osk::ArrayElements<int32_t>(array.Get())[1] = 50;
    osk::Collect();

    ASSERT_EQ(copy.GetArray().size(), 3u);
    EXPECT_EQ(copy.GetArray()[1], 5);
    EXPECT_TRUE(copy.GetArray().owns_data());
    ASSERT_EQ(view.GetArray().size(), 3u);
    EXPECT_EQ(view.GetArray()[1], 50);
    EXPECT_FALSE(view.GetArray().owns_data());
    EXPECT_EQ(view.GetArray().data(), osk::ArrayElements<int32_t>(array.Get()));
}

TEST(ValueArrayMarshallerTest, AnArrayOfAnotherElementSizeIsRefused)
{
    ScriptingArrayPtr array = IntArray({1, 2, 3});
    LogCapture capture;
    ValueArrayViewMarshaller<int64_t> view(array);
    ValueArrayCopyMarshaller<int64_t> copy(array);
    EXPECT_TRUE(view.GetArray().empty());
    EXPECT_TRUE(copy.GetArray().empty());
    EXPECT_TRUE(capture.Contains("Cannot marshal an array of 4-byte elements as 8-byte values"));
}
} // namespace
