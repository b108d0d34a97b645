/*
 * Tests how arrays cross between script and native code. ObjectArrayOutMarshaller copies a script
 * array of objects into a native one, lets an operation change it and writes the results back when
 * it is destroyed, which is why it lives in an inner block and the script array is checked after
 * it. The Vector3 tests cover the trip from native to script, including the failure without a
 * scripting manager.
 */
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/ObjectArrayOutMarshaller.h"
#include "Runtime/Scripting/Marshalling/Vector3ArrayMarshalling.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

using namespace bindingtests;

namespace
{
using ArrayMarshallingTest = BindingTest;

TEST_F(ArrayMarshallingTest, AnEngineFilledObjectArrayIsWrittenBackFromIndexZero)
{
    GameObject* kept = MakeGameObject("Kept");
    GameObject* first = MakeGameObject("First");
    GameObject* second = MakeGameObject("Second");
    GameObject* gone = MakeGameObject("Gone");
    // The four slots hold a live object, an unset null, an object about to be destroyed and a live
    // one again.
    ScriptingArrayPtr array = osk::NewArray(CoreClass("GameObject"), 4);
    Scripting::SetArrayObjectElement(array, 0, Wrap(kept));
    Scripting::SetArrayObjectElement(array, 2, Wrap(gone));
    Scripting::SetArrayObjectElement(array, 3, Wrap(kept));
    // Fetched before the destruction, because the test later compares slot 2 with this same
    // wrapper.
    ScriptingObjectPtr staleWrapper = Wrap(gone);
    DestroyObjectHighLevel(gone);
    {
        ObjectArrayOutMarshaller<GameObject> marshaller(array);
        dynamic_array<GameObject*>& native = marshaller.GetArray();
        ASSERT_EQ(native.size(), 4u);
        EXPECT_EQ(native[0], kept);
        EXPECT_EQ(native[1], nullptr);
        EXPECT_EQ(native[2], nullptr); // destroyed
        // The engine operation writes two results.
        native[0] = first;
        native[1] = second;
        // Shrinking from 4 to 2 marks the result count, so the write-back covers slots 0 and 1 and
        // leaves 2 and 3 alone.
        native.resize_uninitialized(2);
        // Collecting before the write-back checks that the script array and the marshaller still
        // work together afterwards.
        osk::Collect();
    }
    auto element = [&](int32_t i) { return *Scripting::GetObjectArrayElementPtr(array, i); };
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(element(0)), first);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(element(1)), second);
    // Past the results the script's elements stay as they were.
    EXPECT_EQ(element(2), staleWrapper);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(element(3)), kept);
}

TEST_F(ArrayMarshallingTest, AnOperationThatGrowsTheArrayCannotWritePastTheScriptArray)
{
    GameObject* one = MakeGameObject("One");
    ScriptingArrayPtr array = osk::NewArray(CoreClass("GameObject"), 1);
    {
        ObjectArrayOutMarshaller<GameObject> marshaller(array);
        // Three native entries face a script array of length 1, so only entry 0 may be written
        // back and the other two are dropped.
        marshaller.GetArray().resize_uninitialized(3);
        for (GameObject*& slot : marshaller.GetArray())
            slot = one;
    }
    EXPECT_EQ(Scripting::GetArrayLength(array), 1u);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(*Scripting::GetObjectArrayElementPtr(array, 0)), one);
    // A null script array gives an empty native array and nothing to write.
    ObjectArrayOutMarshaller<GameObject> none(nullptr);
    EXPECT_TRUE(none.GetArray().empty());
}

TEST_F(ArrayMarshallingTest, Vector3ArraysGoBackAsScriptVectors)
{
    dynamic_array<Vector3f> corners(MemLabelId{kMemTempAllocId});
    corners.push_back(Vector3f(1, 2, 3));
    corners.push_back(Vector3f(-4, 5.5f, 6));
    ScriptingArrayPtr array = Marshalling::Vector3ArrayToScripting(corners);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(Scripting::GetArrayLength(array), 2u);
    EXPECT_EQ(Scripting::GetObjectClass(array), Scripting::GetArrayClass(CoreClass("Vector3"), 1));
    // 12 is the element size in bytes, three floats of 4 bytes, so elements[1] starts at byte 12.
    const Vector3f* elements = static_cast<const Vector3f*>(Scripting::GetArrayElementPtr(array, 0, 12));
    EXPECT_EQ(elements[1].x, -4.0f);
    EXPECT_EQ(elements[1].y, 5.5f);
    EXPECT_EQ(elements[0].z, 3.0f);

    dynamic_array<Vector3f> empty(MemLabelId{kMemTempAllocId});
    ScriptingArrayPtr none = Marshalling::Vector3ArrayToScripting(empty);
    // An empty input gives an array of length 0 and not null, so a script can loop over it without
    // a null check.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(Scripting::GetArrayLength(none), 0u);
}

TEST(Vector3ArrayMarshallingTest, WithoutTheScriptClassItRaises)
{
    // Confirms the premise: this test runs without the BindingTest fixture, so there is no manager
    // to supply the Vector3 script class.
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    dynamic_array<Vector3f> corners(MemLabelId{kMemTempAllocId});
    corners.push_back(Vector3f(1, 2, 3));
    EXPECT_TRUE(RaisesScriptException([&] { Marshalling::Vector3ArrayToScripting(corners); }, "System",
                                      "ArgumentException", "Cannot unmarshal. No scripting class type for element!"));
}
} // namespace
