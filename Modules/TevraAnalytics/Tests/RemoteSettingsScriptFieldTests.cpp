// Script objects' serialized fields read from remote settings (transfer kind 13): each field
// from the member of its name in the subscription's map, nested values from nested maps.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/TevraAnalytics/RemoteConfigStore.h"
#include "Modules/TevraAnalytics/RemoteSettingsRead.h"
#include "Modules/TevraAnalytics/RemoteSettingsScriptingTraits.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
using namespace fieldtests;

// Byte order matters here: a packed "rgba" number fills r from its lowest byte and a from its
// highest, so 4278190335 (0xFF0000FF) reads as r 255, g 0, b 0, a 255.
struct RemoteColor32Value
{
    uint8_t r, g, b, a;
};

// TevraEngine.Gradient: its engine-side value from a fixed pool, so that objects the collector
// keeps past a test free nothing.
struct RemoteGradientObject : osk::Object
{
    Gradient* m_Ptr;
};
OSK_SCRIPT_CLASS(RemoteGradientObject);

// FieldTests.RemoteShapes: the values the remote-settings forms differ on.
struct RemoteShapesObject : osk::Object
{
    // The members from here on are reached through the offsets that DefineRemoteSettingsFieldTests
    // registers, so a field added or retyped here needs the same change there.
    int32_t count;
    Vector3Value pos;
    RemoteColor32Value tint;
    uint32_t mask;
    osk::Array* ints; // int[]
    osk::String* label;
    RemoteGradientObject* shade;
    float ratio;
};
OSK_SCRIPT_CLASS(RemoteShapesObject);

// Slots are handed out round robin, so the 65th gradient made shares its slot with the first. A
// test must not rely on more than 64 live gradients.
Gradient s_RemoteGradientPool[64];
size_t s_RemoteGradientNext = 0;

// Resets the slot to a default Gradient as well as claiming it, because after a wrap the slot
// still holds the keys of an earlier object.
void RemoteGradient_ctor(RemoteGradientObject* self)
{
    self->m_Ptr = &s_RemoteGradientPool[s_RemoteGradientNext++ % 64];
    *self->m_Ptr = Gradient();
}

// Adds the engine value types to the core image. Each class is built only if FindClass does not
// find it, so a definition that another registration made first stays in force.
void DefineRemoteSettingsCoreParts(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    if (osk::FindClass(&image, "TevraEngine", "Color32") == nullptr)
    {
        // Field offsets of a value type count the object header: the four bytes sit at 16 to 19,
        // right behind it, while ValueType gets the bare size of 4.
        osk::ClassBuilder(image, "TevraEngine", "Color32", sizeof(osk::Object) + sizeof(RemoteColor32Value))
            .ValueType(sizeof(RemoteColor32Value))
            .PointerFree()
            .Field("r", osk::ByVal(c.byte), 16)
            .Field("g", osk::ByVal(c.byte), 17)
            .Field("b", osk::ByVal(c.byte), 18)
            .Field("a", osk::ByVal(c.byte), 19)
            .Done();
    }
    if (osk::FindClass(&image, "TevraEngine", "LayerMask") == nullptr)
    {
        osk::ClassBuilder(image, "TevraEngine", "LayerMask", sizeof(osk::Object) + sizeof(uint32_t))
            .ValueType(sizeof(uint32_t))
            .PointerFree()
            .Field("m_Mask", osk::ByVal(c.int32), 16, osk::kFieldAttributePrivate)
            .Done();
    }
    if (osk::FindClass(&image, "TevraEngine", "Gradient") == nullptr)
    {
        // The registered .ctor is what gives m_Ptr its pool slot, so a gradient object is usable
        // only after that constructor has run on it.
        osk::ClassBuilder(image, "TevraEngine", "Gradient", sizeof(RemoteGradientObject))
            .Sealed()
            .Field("m_Ptr", osk::ByVal(c.intptr), osk::OffsetOf(&RemoteGradientObject::m_Ptr), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&RemoteGradient_ctor>::Invoke, osk::ByVal(c.voidClass), {})
            .Done();
    }
}

// The field types Vector3, Color32, LayerMask and Gradient are looked up in the core image and
// used at once, so those classes must be defined before this function runs.
void DefineRemoteSettingsFieldTests(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Image* core = osk::FindImage(kCoreModule);
    osk::ClassBuilder(image, kNamespace, "RemoteShapes", sizeof(RemoteShapesObject))
        .Flags(osk::kTypeAttributePublic | osk::kTypeAttributeSerializable)
        .Field("count", osk::ByVal(c.int32), osk::OffsetOf(&RemoteShapesObject::count))
        .Field("pos", osk::ByVal(osk::FindClass(core, "TevraEngine", "Vector3")), osk::OffsetOf(&RemoteShapesObject::pos))
        .Field("tint", osk::ByVal(osk::FindClass(core, "TevraEngine", "Color32")),
               osk::OffsetOf(&RemoteShapesObject::tint))
        .Field("mask", osk::ByVal(osk::FindClass(core, "TevraEngine", "LayerMask")),
               osk::OffsetOf(&RemoteShapesObject::mask))
        .Field("ints", osk::ByVal(osk::GetArrayClass(c.int32, 1)), osk::OffsetOf(&RemoteShapesObject::ints))
        .Field("label", osk::ByVal(c.string), osk::OffsetOf(&RemoteShapesObject::label))
        .Field("shade", osk::ByVal(osk::FindClass(core, "TevraEngine", "Gradient")),
               osk::OffsetOf(&RemoteShapesObject::shade))
        .Field("ratio", osk::ByVal(c.single), osk::OffsetOf(&RemoteShapesObject::ratio))
        .Done();
}

osk::ImageRegistration s_RemoteSettingsCoreParts(kCoreModule, &DefineRemoteSettingsCoreParts, 610);
osk::ImageRegistration s_RemoteSettingsFieldTests(kImage, &DefineRemoteSettingsFieldTests, 110);

// Copies a script int array for comparison. A null array gives {-99}, so an expected {} matches
// only an array that exists and has length 0.
std::vector<int32_t> RemoteSettingsInts(osk::Array* array)
{
    if (array == nullptr)
        return {-99};
    const int32_t* elements = osk::ArrayElements<int32_t>(array);
    return std::vector<int32_t>(elements, elements + array->length);
}

class RemoteSettingsScriptFieldTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        // The module registers the kind before the script classes load, as at start-up.
        RegisterRemoteSettingsTransferKind();
        ScriptFieldTest::SetUp();
        m_Store = RemoteConfigStore::Create();
    }
    // Undoes SetUp in reverse: the store goes first, and the transfer kind is unregistered last,
    // after the base fixture has finished with the script classes.
    void TearDown() override
    {
        RemoteConfigStore::Release(m_Store);
        ScriptFieldTest::TearDown();
        UnregisterRemoteSettingsTransferKind();
    }

    // Reads the object's fields from the "prefs" map of the configuration {"prefs": json}.
    void ReadRemote(osk::Object* object, const std::string& json, uint32_t options = 0,
                    ManagedReferencesRegistry* registry = nullptr, int32_t entries = 0)
    {
        // The last three arguments have the places OnConfigLoaded fills with "a response came",
        // "the file was read" and the response code, so the text is applied like a successful
        // download.
        RemoteConfigStore::ApplyConfig(m_Store, ("{\"prefs\":" + json + "}").c_str(), true, true, 200);
        const ConfigValues* prefs = FindObject(m_Store->GetValues(), "prefs");
        // A fatal assertion returns from ReadRemote only. The calling test goes on, and its own
        // expectations then run against an object that was not read.
        ASSERT_NE(nullptr, prefs) << json;
        RemoteSettingsRead reader(*prefs, options);
        // Without a registry, the default, managed reference fields are left as they are. The
        // entry count goes with the registry, and the reference tests pass 1 for the single id 0.
        reader.SetManagedReferences(registry, entries);
        EXPECT_TRUE(RunScriptObjectCommands(kTransferKindRemoteSettingsRead, &reader, registry, object, object->klass));
    }

    RemoteConfigStore* m_Store = nullptr;
};
} // namespace

TEST_F(RemoteSettingsScriptFieldTest, TheKindHasTheJSONReadersTableOfTypes)
{
    TransferFunctionScriptingTraits* traits = GetScriptingTraits(kTransferKindRemoteSettingsRead);
    ASSERT_NE(nullptr, traits);
    EXPECT_EQ(32u, traits->typeEntries.size());
    EXPECT_NE(nullptr, traits->objectEntry.klass);
}

TEST_F(RemoteSettingsScriptFieldTest, FieldsTakeTheMembersOfTheirNames)
{
    RemoteShapesObject* shapes = New<RemoteShapesObject>("RemoteShapes");
    ASSERT_NE(nullptr, shapes);
    // The fields are filled beforehand so that a missing member shows: the JSON has no "y", and 8
    // must survive between the new x and z.
    shapes->pos = {9, 8, 7};
    shapes->tint = {1, 2, 3, 4};
    osk::String* kept = osk::NewString("kept");
    osk::StoreReference(reinterpret_cast<osk::Object**>(&shapes->label), kept);
    // The numbers also test conversion. In the int array 2.0 becomes 2 and true becomes 1, and the
    // integer -3 is accepted for the float ratio.
    ReadRemote(shapes, "{\"count\":7,\"pos\":{\"x\":1,\"z\":2.5},\"tint\":{\"rgba\":4278190335},"
                       "\"mask\":{\"m_Bits\":32},\"ints\":[1,2.0,true],\"ratio\":-3}");
    EXPECT_EQ(7, shapes->count);
    EXPECT_EQ(1.0f, shapes->pos.x);
    EXPECT_EQ(8.0f, shapes->pos.y);
    EXPECT_EQ(2.5f, shapes->pos.z);
    EXPECT_EQ(255, shapes->tint.r);
    EXPECT_EQ(0, shapes->tint.g);
    EXPECT_EQ(0, shapes->tint.b);
    EXPECT_EQ(255, shapes->tint.a);
    // 32 is 0x20, and the stored mask is that value with the upper sixteen bits set, giving
    // 0xFFFF0020.
    EXPECT_EQ(0xFFFF0020u, shapes->mask);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 1}), RemoteSettingsInts(shapes->ints));
    EXPECT_EQ(-3.0f, shapes->ratio);
    EXPECT_EQ(kept, shapes->label); // absent: the same string, although other members were found

    struct Case
    {
        const char* json;
        int32_t count;
        std::vector<int32_t> ints;
        const char* label;
    };
    // The cases share one object and depend on their order. The first has no "ints" and still sees
    // {1, 2, 1} from the read above; the second gives a map for it, which empties the array, and
    // the later ones expect it to stay empty. For count, text is not parsed ("7" gives 0), 2.9 is
    // cut to 2, -2.5 gives 0 and true gives 1. A number for label gives an empty string.
    const Case cases[] = {
        {"{\"count\":\"7\"}", 0, {1, 2, 1}, "kept"},
        {"{\"count\":2.9,\"ints\":{\"a\":1}}", 2, {}, "kept"},
        {"{\"count\":-2.5,\"label\":5}", 0, {}, ""},
        {"{\"count\":true,\"label\":\"seven\"}", 1, {}, "seven"},
    };
    for (const Case& c : cases)
    {
        ReadRemote(shapes, c.json);
        EXPECT_EQ(c.count, shapes->count) << c.json;
        EXPECT_EQ(c.ints, RemoteSettingsInts(shapes->ints)) << c.json;
        EXPECT_EQ(c.label, osk::ToUtf8(shapes->label)) << c.json;
    }
    // A composite that is no map counts as found and keeps every member; a colour map without
    // "rgba" keeps the colour.
    ReadRemote(shapes, "{\"pos\":4,\"x\":5,\"tint\":{\"r\":1,\"g\":2,\"b\":3,\"a\":4}}");
    // The outer "x":5 is a decoy: if the fields of a non-map "pos" were looked up in the enclosing
    // map, x would become 5 instead of staying 1.
    EXPECT_EQ(1.0f, shapes->pos.x);
    EXPECT_EQ(2.5f, shapes->pos.z);
    EXPECT_EQ(255, shapes->tint.r);
}

TEST_F(RemoteSettingsScriptFieldTest, GradientKeysAreThirtyTwoBitColours)
{
    RemoteShapesObject* shapes = New<RemoteShapesObject>("RemoteShapes");
    // 4278190335 is 0xFF0000FF, opaque red, and 4278255360 is 0xFF00FF00, opaque green. key2 uses
    // the float form without "rgba", and 200 alpha keys is far above the limit.
    ReadRemote(shapes, "{\"shade\":{\"key0\":{\"rgba\":4278190335},\"key1\":{\"rgba\":4278255360},"
                       "\"key2\":{\"r\":1,\"g\":1,\"b\":1,\"a\":1},\"ctime1\":65535,\"atime1\":65535,"
                       "\"m_Mode\":1,\"m_NumColorKeys\":3,\"m_NumAlphaKeys\":200}}");
    // The test never assigns shade, so the read itself has to supply the gradient object.
    ASSERT_NE(nullptr, shapes->shade);
    const Gradient& read = *shapes->shade->m_Ptr;
    const Gradient defaults;
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), read.GetKey(0));
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), read.GetKey(1));
    EXPECT_EQ(defaults.GetKey(2), read.GetKey(2)); // no "rgba": the slot keeps its value
    EXPECT_EQ(65535, read.GetColorTime(1));
    EXPECT_EQ(1, read.GetMode());
    EXPECT_EQ(3, read.GetNumColorKeys());
    EXPECT_EQ(Gradient::kMaxKeys, read.GetNumAlphaKeys()); // never past the eight slots

    // A member that is no map replaces the gradient with the defaults.
    ReadRemote(shapes, "{\"shade\":12}");
    EXPECT_EQ(defaults.GetKey(0), shapes->shade->m_Ptr->GetKey(0));
    EXPECT_EQ(defaults.GetNumColorKeys(), shapes->shade->m_Ptr->GetNumColorKeys());
}

TEST_F(RemoteSettingsScriptFieldTest, NestedValuesAndArraysOfThem)
{
    HolderObject* holder = New<HolderObject>("Holder");
    // The 7 in the middle of "m_Inners" is not a map but still takes up an element, which is why
    // the length below is 3 and the third value lands at index 2.
    ReadRemote(holder, "{\"m_Inner\":{\"weight\":0.5,\"count\":3},\"m_Child\":{\"m_Value\":4},"
                       "\"m_Inners\":[{\"count\":1},7,{\"weight\":2}]}");
    EXPECT_EQ(0.5f, holder->m_Inner.weight);
    EXPECT_EQ(3, holder->m_Inner.count);
    ASSERT_NE(nullptr, holder->m_Child);
    EXPECT_EQ(4, static_cast<PayloadObject*>(holder->m_Child)->m_Value);
    ASSERT_NE(nullptr, holder->m_Inners);
    ASSERT_EQ(3, holder->m_Inners->length);
    const InnerValue* inners = osk::ArrayElements<InnerValue>(holder->m_Inners);
    EXPECT_EQ(1, inners[0].count);
    EXPECT_EQ(0, inners[1].count); // not a map: nothing inside it is found
    EXPECT_EQ(2.0f, inners[2].weight);
    // A member that is no array empties the array.
    ReadRemote(holder, "{\"m_Inners\":{\"count\":1}}");
    // Emptied means an array of length 0 and not a null reference, hence the two separate checks.
    ASSERT_NE(nullptr, holder->m_Inners);
    EXPECT_EQ(0, holder->m_Inners->length);
}

TEST_F(RemoteSettingsScriptFieldTest, HeldReferencesRecordPlacesOnlyForAReadableId)
{
    struct Case
    {
        const char* json;
        bool pending;
    };
    // "pending" tells whether the read recorded a place to fill later. The key must match exactly,
    // so "ID" records nothing, while the text "0" still counts as an id. In an array one element
    // with an id is enough, whatever its neighbours hold.
    const Case cases[] = {
        {"{\"m_Reference\":{\"id\":0}}", true},
        {"{\"m_Reference\":{\"ID\":0}}", false},
        {"{\"m_Reference\":{\"id\":\"0\"}}", true}, // found, read as 0
        {"{\"m_Reference\":7}", false},
        {"{\"m_References\":[{\"reference\":{\"id\":0}},5,{\"reference\":{}}]}", true},
        {"{\"m_References\":[5,{\"reference\":{}}]}", false},
    };
    // Each case gets a new holder and registry, because a place recorded by one case would
    // otherwise make HasPendingAssignments true for the next.
    for (const Case& c : cases)
    {
        HolderObject* holder = New<HolderObject>("Holder");
        ManagedReferencesRegistry registry;
        ReadRemote(holder, c.json, 0, &registry, 1);
        EXPECT_EQ(c.pending, registry.HasPendingAssignments()) << c.json;
    }
    // The recorded places receive the held object once the registry is resolved.
    HolderObject* holder = New<HolderObject>("Holder");
    PayloadObject* held = New<PayloadObject>("Payload");
    ManagedReferencesRegistry registry;
    // The read only notes where id 0 belongs. The object is supplied afterwards with SetObject,
    // and the fields change when ResolvePendingAssignments runs, so the three calls must keep this
    // order.
    ReadRemote(holder, "{\"m_Reference\":{\"id\":0},\"m_References\":[{\"reference\":{\"id\":0}},5]}", 0, &registry, 1);
    registry.SetObject(0, held);
    registry.ResolvePendingAssignments();
    EXPECT_EQ(held, holder->m_Reference);
    ASSERT_NE(nullptr, holder->m_References);
    ASSERT_EQ(2, holder->m_References->length);
    EXPECT_EQ(held, osk::ArrayElements<osk::Object*>(holder->m_References)[0]);
    // The 5 has no id and so no recorded place: its element exists, as the length of 2 shows, but
    // stays null.
    EXPECT_EQ(nullptr, osk::ArrayElements<osk::Object*>(holder->m_References)[1]);
    // Without a registry such fields keep what they hold.
    ReadRemote(holder, "{\"m_Reference\":{\"id\":0}}");
    EXPECT_EQ(held, holder->m_Reference);
}

// m_After counts the calls of the callback. The first read brings it to 1; the second passes
// kTransferNoScriptCallbacks, so the value still changes to 4 while the count stays at 1. Reading
// never touches m_Before.
TEST_F(RemoteSettingsScriptFieldTest, AfterDeserializeRunsUnlessTurnedOff)
{
    CallbacksObject* object = New<CallbacksObject>("Callbacks");
    ReadRemote(object, "{\"m_Value\":3}");
    EXPECT_EQ(3, object->m_Value);
    EXPECT_EQ(1, object->m_After);
    EXPECT_EQ(0, object->m_Before);
    ReadRemote(object, "{\"m_Value\":4}", kTransferNoScriptCallbacks);
    EXPECT_EQ(4, object->m_Value);
    EXPECT_EQ(1, object->m_After);
}
