// The small script classes the engine finds by name or that script code uses on their own:
// tracked references, resolutions, shader property identifiers, the boot options' wrapper, the
// context-menu attribute and the entries of the engine's class table.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Export/Scripting/ResourcesBindings.h"
#include "Runtime/Export/Scripting/ScriptableObjectBindings.h"
#include "Runtime/Export/Graphics/ShaderBindings.h"
#include "Runtime/Export/Scripting/TextAssetBindings.h"
#include "Runtime/Export/Unsafe/UnsafeUtilityBindings.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "ScriptApi/CoreModule/BootConfigData.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Resolution.h"
#include "ScriptApi/CoreModule/Shader.h"
#include "ScriptApi/CoreModule/TevraLogWriter.h"
#include "ScriptApi/CoreModule/TrackedReference.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// Builds a handle straight from an address, without any engine object behind it. The tests below
// compare and hash the address, so made-up values will do.
te::TrackedReference* NewTracked(intptr_t pointer)
{
    osk::Class* animationState = te::GetCoreModuleClass("TevraEngine", "TrackedReference");
    te::TrackedReference* reference = static_cast<te::TrackedReference*>(osk::AllocateObject(animationState));
    reference->m_Ptr = pointer;
    return reference;
}

// Equality follows m_Ptr and not the identity of the script objects: first and second are two
// allocations that must compare equal because they hold one address.
TEST(TrackedReference, HandlesOnOneRecordAreEqualAndAClearedOneEqualsNull)
{
    // Wider than 32 bits on purpose: the hash check below expects 0x5678abcd, with the upper
    // 0x1234 dropped.
    te::TrackedReference* first = NewTracked(0x12345678abcd);
    te::TrackedReference* second = NewTracked(0x12345678abcd);
    te::TrackedReference* other = NewTracked(0x5000);
    te::TrackedReference* cleared = NewTracked(0);
    // Null and a handle holding 0 are interchangeable on either side, so the rows give such pairs
    // in both orders. Two separate cleared handles are equal as well.
    const struct
    {
        te::TrackedReference* x;
        te::TrackedReference* y;
        bool equal;
    } cases[] = {
        {nullptr, nullptr, true}, {first, second, true},   {first, other, false},   {cleared, nullptr, true},
        {nullptr, cleared, true}, {first, nullptr, false}, {nullptr, first, false}, {cleared, NewTracked(0), true},
    };
    for (const auto& test : cases)
    {
        // Both operators run on the same pair, since they have to be exact opposites, null
        // operands included.
        EXPECT_EQ(te::TrackedReference::op_Equality(test.x, test.y), test.equal);
        EXPECT_EQ(te::TrackedReference::op_Inequality(test.x, test.y), !test.equal);
    }
    EXPECT_TRUE(te::TrackedReference::Equals(first, second));
    EXPECT_FALSE(te::TrackedReference::Equals(first, other));
    // An object that is no tracked reference counts as null.
    EXPECT_FALSE(te::TrackedReference::Equals(first, osk::NewString("text")));
    // Both sides count as null here: the handle through its zero address, the string through its
    // class.
    EXPECT_TRUE(te::TrackedReference::Equals(cleared, osk::NewString("text")));
    EXPECT_TRUE(te::TrackedReference::Equals(cleared, nullptr));
    // The low 32 bits of the address.
    EXPECT_EQ(te::TrackedReference::GetHashCode(first), static_cast<int32_t>(0x5678abcd));
    // Objects that compare equal must share a hash code, or hashed script collections would treat
    // two handles on one record as different keys.
    EXPECT_EQ(te::TrackedReference::GetHashCode(first), te::TrackedReference::GetHashCode(second));
}

// The initialisers are in the order width, height, refresh rate. The negative and the largest
// 32-bit values show that numbers are written plainly, without clamping or digit grouping.
TEST(Resolution, TextShowsWidthHeightAndRefreshRate)
{
    const struct
    {
        te::Resolution value;
        const char* text;
    } cases[] = {
        {{1920, 1080, 60}, "1920 x 1080 @ 60Hz"},
        {{0, 0, 0}, "0 x 0 @ 0Hz"},
        {{-1, 2147483647, 120}, "-1 x 2147483647 @ 120Hz"},
    };
    // ToString gives a script string, which is converted to UTF-8 before it is compared with the
    // literal.
    for (const auto& test : cases)
        EXPECT_EQ(osk::ToUtf8(test.value.ToString()), test.text);
}

// Wrapping stores the given address unchanged in a new script object, and address 0 raises an
// exception instead of producing a wrapper.
TEST(BootConfigData, AZeroHandleIsRefused)
{
    // Any non-zero address serves here, because the test compares the stored handle and never uses
    // it as boot options.
    int32_t data = 0;
    te::BootConfigData* wrapped = te::BootConfigData::WrapBootConfigData(reinterpret_cast<intptr_t>(&data));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->klass, te::BootConfigData::GetClass());
    EXPECT_EQ(wrapped->m_NativeHandle, reinterpret_cast<intptr_t>(&data));
    // The helper turns a raised script exception into its class name and message, so the test can
    // go on to check both.
    const RaisedScriptException raised = CatchScriptException([] { te::BootConfigData::WrapBootConfigData(0); });
    EXPECT_EQ(raised.className, "System.ArgumentException");
    // Asks for some message without fixing its wording, which leaves the text free to change.
    EXPECT_FALSE(raised.message.empty());
}

// Each row states what is passed and what must end up in the fields. With one argument, validate
// and priority are not passed, so the row's true and 5 must not show up: the fields hold false and
// 1000000.
TEST(ContextMenu, ShortConstructorsFillTheDefaults)
{
    osk::String* name = osk::NewString("Reset Stats");
    const struct
    {
        // Selects the constructor: 1 passes the name, 2 adds validate, 3 adds priority.
        int arguments;
        bool validate;
        int32_t priority;
        bool expectedValidate;
        int32_t expectedPriority;
    } cases[] = {
        {1, true, 5, false, 1000000},
        {2, true, 5, true, 1000000},
        {3, true, -42, true, -42},
        {3, false, 0, false, 0},
        {3, false, INT32_MIN, false, INT32_MIN},
    };
    // A new attribute is allocated for each row, so no field value can carry over from the
    // constructor tried before.
    for (const auto& test : cases)
    {
        te::ContextMenu* menu = static_cast<te::ContextMenu*>(osk::AllocateObject(te::ContextMenu::GetClass()));
        if (test.arguments == 1)
            te::ContextMenu::Ctor(menu, name);
        else if (test.arguments == 2)
            te::ContextMenu::Ctor2(menu, name, test.validate);
        else
            te::ContextMenu::Ctor3(menu, name, test.validate, test.priority);
        // Compares pointers: the attribute keeps the very string object it was given, not an equal
        // copy.
        EXPECT_EQ(menu->menuItem, name);
        EXPECT_EQ(menu->validate, test.expectedValidate);
        EXPECT_EQ(menu->priority, test.expectedPriority);
    }
}

// Identifiers are compared with one another and not with fixed numbers, so the test does not
// depend on which names were registered earlier. Names are case-sensitive: "_Color" and "_color"
// differ.
TEST(ShaderPropertyToID, EqualNamesGiveEqualIdentifiers)
{
    const int32_t color = te::Shader::PropertyToID(osk::NewString("_Color"));
    EXPECT_GE(color, 0);
    EXPECT_EQ(te::Shader::PropertyToID(osk::NewString("_Color")), color);
    EXPECT_NE(te::Shader::PropertyToID(osk::NewString("_MainTex")), color);
    EXPECT_NE(te::Shader::PropertyToID(osk::NewString("_color")), color);
    // Null has no identifier. The answer -1 cannot be mistaken for the one found for "_Color",
    // which is checked to be 0 or more.
    EXPECT_EQ(te::Shader::PropertyToID(nullptr), -1);
}

// The lookup is given the class, the method and the parameter list, as script code declares them,
// and must lead to the C++ function of the matching binding.
TEST(AssetInternalCalls, FullSignaturesFindTheBodiesRegisteredByName)
{
    const struct
    {
        const char* signature;
        // The function's address, kept untyped because the bodies have different signatures.
        // Comparing addresses shows that the right body was found, not just some body.
        const void* body;
    } calls[] = {
        {"TevraEngine.Resources::Load(System.String,System.Type)", reinterpret_cast<const void*>(&Resources_Load)},
        {"TevraEngine.TextAsset::get_text()", reinterpret_cast<const void*>(&TextAsset_get_text)},
        {"TevraEngine.ScriptableObject::CreateScriptableObject(TevraEngine.ScriptableObject)",
         reinterpret_cast<const void*>(&ScriptableObject_CreateScriptableObject)},
        {"TevraEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)",
         reinterpret_cast<const void*>(&ScriptableObject_CreateScriptableObjectInstanceFromType)},
        {"TevraEngine.Shader::PropertyToID(System.String)", reinterpret_cast<const void*>(&Shader_PropertyToID)},
        {"Tevra.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Tevra.Collections.Allocator)",
         reinterpret_cast<const void*>(&UnsafeUtility_Free)},
    };
    for (const auto& call : calls)
        EXPECT_EQ(osk::FindInternalCall(call.signature), call.body) << call.signature;
}

// Runs on the engine fixture because the table is filled when the scripting manager is loaded.
// Classes and methods share one untyped array, as the check needs no more than a non-null handle.
TEST_F(EngineObjectsTest, TheEngineClassTableFindsTheClassesAndMethodsItNames)
{
    const CoreScriptingClasses& table = GetCoreScriptingClasses();
    const void* entries[] = {
        table.attributeHelperEngineCheckIsEditorScript,
        table.attributeHelperEngineGetDefaultExecutionOrderFor,
        table.attributeHelperEngineGetParentTypeDisallowingMultipleInclusion,
        table.attributeHelperEngineGetRequiredComponents,
        table.bootConfigDataWrapBootConfigData,
        table.classLibraryInitializerInit,
        table.computeShaderFindKernel,
        table.contextMenu,
        table.lowerResBlitTextureLowerResBlitTextureDontStripMe,
        table.managedStreamHelpersManagedStreamLength,
        table.managedStreamHelpersManagedStreamRead,
        table.managedStreamHelpersManagedStreamSeek,
        table.scriptableObject,
        table.resolution,
        table.trackedReference,
        table.nativeContainerAttribute,
        table.nativeContainerSupportsMinMaxWriteRestrictionAttribute,
        table.nativeContainerSupportsDeallocateOnJobCompletionAttribute,
        table.nativeDisableUnsafePtrRestrictionAttribute,
        table.nativeSetThreadIndexAttribute,
        table.requireComponent,
        table.disallowMultipleComponent,
        table.defaultExecutionOrder,
        table.executeAlways,
        table.executeInEditMode,
    };
    // A failure names the position in the list, counted from 0: "entry 7" is contextMenu. The
    // check does not stop at the first null, so one run shows all the missing entries.
    for (size_t i = 0; i < sizeof(entries) / sizeof(entries[0]); ++i)
        EXPECT_NE(entries[i], nullptr) << "entry " << i;
}
} // namespace

namespace
{
// Runs the initializer through its script method instead of calling the C++ function, so the
// registration of that method is covered too.
TEST(ClassLibraryInitializer, InitInstallsTheEngineConsoleWriter)
{
    osk::Class* initializer = te::GetCoreModuleClass("TevraEngine", "ClassLibraryInitializer");
    ASSERT_NE(initializer, nullptr);
    // The next line takes methods[0] without looking at its name, which is sound just as long as
    // the class has a single method.
    ASSERT_EQ(initializer->methods.size(), 1u);
    // The method is invoked without a receiver or arguments.
    osk::Invoke(initializer->methods[0], nullptr, nullptr, nullptr);
    EXPECT_NE(te::TevraLogWriter::GetInstalled(), nullptr);
}
} // namespace
