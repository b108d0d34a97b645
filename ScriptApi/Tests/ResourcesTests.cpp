// Resources.Load and TextAsset.text against the engine's resource table: paths matched whatever
// their case and separators, the first stored object of the asked type, components of a prefab's
// root, and the failures scripts see.
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Managed/TextAsset.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Tests/StoredResourceManager.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TextAsset.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// Runs the script-side loader against a small resource table built in memory. SetUp creates two
// text assets and a prefab, lists their instance IDs by path in a stored table, and passes that
// through binary serialization into a ResourceManager that it installs in the manager context. The
// tests then call Load and compare the returned wrappers by pointer, so a match means the very
// same script object, not an equal one. TearDown puts the earlier manager back, which also undoes
// a test that installed none.
class ResourcesTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // Read before the assertion below can end SetUp early, because TearDown still runs then
        // and reinstalls whatever this holds.
        m_Previous = GetManagerFromContext(ManagerContext::kResourceManager);
        // The length is given because the text holds a zero byte, where a plain literal would end.
        // The 15 bytes are 8 up to the w, 2 for the o with its dots, 3 for "rld", the zero and the
        // exclamation mark.
        m_Greeting = MakeText("Greeting", std::string("Hello, w\xC3\xB6rld\0!", 15));
        m_Shared = MakeText("SharedText", "first");
        m_Prefab = MakeGameObject("Mech");
        m_Probe = AddProbe(*m_Prefab);

        StoredResourceManager stored;
        stored.Add("texts/greeting", m_Greeting->GetInstanceID());
        stored.Add("prefabs/mech", m_Prefab->GetInstanceID());
        // Two objects under one path, in this stored order.
        stored.Add("shared/item", m_Shared->GetInstanceID());
        stored.Add("shared/item", m_Prefab->GetInstanceID());
        // An entry whose object no longer exists is passed over.
        stored.Add("gone/item", 987654321);
        // The manager is filled by its own transfer code instead of by hand, so the lookups run on
        // a table that was read from serialized data.
        BinaryWrite writer;
        writer.Transfer(stored, "Base");
        m_Manager = CreateObjectFromCode<ResourceManager>();
        BinaryRead read(writer.GetData(), writer.GetSize());
        m_Manager->VirtualTransfer(read);
        ASSERT_FALSE(read.HasError());
        SetManagerInContext(ManagerContext::kResourceManager, m_Manager);
    }

    void TearDown() override
    {
        // The context lets go of the test's manager before it is destroyed, so it is not left
        // pointing at a dead object.
        SetManagerInContext(ManagerContext::kResourceManager, m_Previous);
        DestroySingleObject(m_Manager);
        EngineObjectsTest::TearDown();
    }

    ::TextAsset* MakeText(const char* name, const std::string& text)
    {
        ::TextAsset* asset = CreateObjectFromCode<::TextAsset>();
        asset->SetName(name);
        // Built from pointer and size so that zero bytes inside the text survive.
        asset->SetScript(core::string(text.data(), text.size(), kMemString));
        m_Created.push_back(asset->GetInstanceID());
        return asset;
    }

    static osk::Object* TypeOf(osk::Class* klass) { return te::TypeObjectFromHandle(klass); }
    // A null path is passed on as a null string, which keeps it a different case from the empty
    // path.
    static te::Object* Load(const char* path, osk::Class* klass)
    {
        return te::Resources::Load(path != nullptr ? osk::NewString(path) : nullptr, TypeOf(klass));
    }

    ::Object* m_Previous = nullptr;
    ResourceManager* m_Manager = nullptr;
    ::TextAsset* m_Greeting = nullptr;
    ::TextAsset* m_Shared = nullptr;
    ::GameObject* m_Prefab = nullptr;
    ScriptApiProbe* m_Probe = nullptr;
};

TEST_F(ResourcesTest, LoadFindsTheFirstStoredObjectOfTheTypeAtThePathWhateverItsSpelling)
{
    // The wrappers are fetched first and a collection follows, so the pointer comparisons below
    // also require that each engine object still answers with the same wrapper afterwards.
    te::Object* greeting = Wrap<te::Object>(m_Greeting);
    te::Object* prefab = Wrap<te::Object>(m_Prefab);
    te::Object* shared = Wrap<te::Object>(m_Shared);
    te::Object* transform = Wrap<te::Object>(m_Prefab->QueryComponent<::Transform>());
    te::Object* probe = Wrap<te::Object>(m_Probe);
    osk::Collect();
    ASSERT_EQ(greeting->klass, te::TextAsset::GetClass());

    // As an example of the order rule, "shared/item" lists the text asset and then the prefab.
    // Asked for Object it gives the text asset; asked for GameObject it passes over the text asset
    // and gives the prefab; asked for Transform it gives the transform of that prefab.
    const struct
    {
        const char* path;
        osk::Class* type;
        te::Object* expected;
    } cases[] = {
        {"texts/greeting", te::TextAsset::GetClass(), greeting},
        {"Texts/Greeting", te::TextAsset::GetClass(), greeting},
        {"TEXTS\\GREETING", te::Object::GetClass(), greeting},
        {"texts\\greeting", te::TextAsset::GetClass(), greeting},
        // A type the object is not: nothing.
        {"texts/greeting", te::GameObject::GetClass(), nullptr},
        {"Prefabs/Mech", te::GameObject::GetClass(), prefab},
        // Components of the prefab's root, found by the component search.
        {"prefabs/mech", te::Transform::GetClass(), transform},
        {"prefabs\\MECH", te::Behaviour::GetClass(), probe},
        {"prefabs/mech", te::ScriptBehaviour::GetClass(), nullptr},
        // The stored order decides between objects of one path.
        {"shared/item", te::Object::GetClass(), shared},
        {"shared/item", te::GameObject::GetClass(), prefab},
        {"shared/item", te::Transform::GetClass(), transform},
        // Paths are not trimmed or completed.
        {"texts/greeting/", te::Object::GetClass(), nullptr},
        {"texts", te::Object::GetClass(), nullptr},
        {"gone/item", te::Object::GetClass(), nullptr},
        {"missing/path", te::Object::GetClass(), nullptr},
        {"", te::Object::GetClass(), nullptr},
        {nullptr, te::Object::GetClass(), nullptr},
    };
    for (const auto& test : cases)
    {
        // Several rows share a path and differ only in type, so a failure needs both traces to
        // name its row.
        SCOPED_TRACE(test.path != nullptr ? test.path : "(null)");
        SCOPED_TRACE(osk::GetFullName(test.type));
        EXPECT_EQ(Load(test.path, test.type), test.expected);
    }
    // The short form asks for any engine object.
    EXPECT_EQ(te::Resources::Load(osk::NewString("Shared/Item")), shared);
    EXPECT_EQ(te::Resources::Load(osk::NewString("nothing/here")), nullptr);
}

TEST_F(ResourcesTest, ANullTypeRaisesBeforeAnyLookup)
{
    // The second pass installs no manager at all. The same exception there shows that the type is
    // checked before the table is needed, and the null manager left behind is what the last
    // expectation of this test runs with.
    for (ResourceManager* manager : {m_Manager, static_cast<ResourceManager*>(nullptr)})
    {
        SetManagerInContext(ManagerContext::kResourceManager, manager);
        const RaisedScriptException raised =
            CatchScriptException([] { te::Resources::Load(osk::NewString("texts/greeting"), nullptr); });
        EXPECT_EQ(raised.className, "System.ArgumentNullException");
        osk::Object* exception = nullptr;
        // The parameter name is read from the exception object itself, so the call is repeated
        // with a direct catch.
        try
        {
            te::Resources::Load(osk::NewString("texts/greeting"), nullptr);
        }
        catch (const osk::ScriptException& caught)
        {
            exception = caught.GetException();
        }
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(osk::ToUtf8(static_cast<osk::ArgumentException*>(exception)->paramName), "systemTypeInstance");
    }
    // Without a resource table nothing is found.
    EXPECT_EQ(Load("texts/greeting", te::Object::GetClass()), nullptr);
}

TEST_F(ResourcesTest, TextIsANewStringOfTheStoredBytesAndADestroyedAssetRaises)
{
    te::TextAsset* greeting = static_cast<te::TextAsset*>(Load("texts/greeting", te::TextAsset::GetClass()));
    ASSERT_NE(greeting, nullptr);
    // The two UTF-8 bytes of the accented letter become one UTF-16 unit, so 15 stored bytes give
    // 14 characters. The zero is appended on its own because a literal would stop at it.
    const std::u16string expected = u"Hello, w\u00F6rld" + std::u16string(1, u'\0') + u"!";
    for (osk::String* text : {te::TextAsset::get_text(greeting), te::TextAsset::ToString(greeting)})
    {
        ASSERT_NE(text, nullptr);
        // Compared over the string's own length, since a comparison that ends at a zero would miss
        // the exclamation mark.
        EXPECT_EQ(std::u16string(osk::StringChars(text), static_cast<size_t>(text->length)), expected);
    }
    // Compares pointers, not contents: two reads give two string objects.
    EXPECT_NE(te::TextAsset::get_text(greeting), te::TextAsset::get_text(greeting));

    // Only the engine object goes away; the script wrapper is still held and used below to show
    // that reading through it raises.
    DestroySingleObject(m_Greeting);
    for (auto read : {&te::TextAsset::get_text, &te::TextAsset::ToString})
    {
        const RaisedScriptException raised = CatchScriptException([&] { read(greeting); });
        EXPECT_EQ(raised.className, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
    const RaisedScriptException raised = CatchScriptException([] { te::TextAsset::get_text(nullptr); });
    EXPECT_EQ(raised.className, "System.NullReferenceException");
}
} // namespace
