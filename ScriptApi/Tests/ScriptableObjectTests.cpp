// Scriptable objects of script classes: made by CreateInstance or by "new" (with its warning),
// bound to a native object without a game object, awakened, destroyed and collected.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ScriptableObject.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace ScriptableObjectTests
{
namespace te = TevraEngine;

// What the engine called on the instances, in order.
std::vector<std::string> s_Calls;

struct Settings : te::ScriptableObject
{
    OSK_CLASS(te::ScriptableObject);
    int32_t value;

    void Ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
};

// A class without a namespace, and one that cannot be instantiated: the same members.
struct PlainSettings : Settings
{
    OSK_CLASS(te::ScriptableObject);
};
struct AbstractSettings : Settings
{
    OSK_CLASS(te::ScriptableObject);
};

void Settings::Ctor()
{
    s_Calls.push_back("ctor");
    value = 7;
    te::ScriptableObject::Ctor(this);
    s_Calls.push_back(m_CachedPtr != 0 ? "ctor bound" : "ctor unbound");
}
void Record(const char* message)
{
    s_Calls.push_back(message);
}
void Settings::Awake()
{
    Record("Awake");
}
void Settings::OnEnable()
{
    Record("OnEnable");
}
void Settings::OnDisable()
{
    Record("OnDisable");
}
void Settings::OnDestroy()
{
    Record("OnDestroy");
}

// The members of each settings class, which share the layout and functions of Settings (the
// messages private, as the engine finds them).
template <class T>
void DeclareSettingsMembers(osk::Declaration<T>& d)
{
    d.Field("value", static_cast<int32_t T::*>(&Settings::value));
    d.template Method<&Settings::Ctor>(".ctor");
    d.template Method<&Settings::Awake>("Awake", osk::kPrivate);
    d.template Method<&Settings::OnEnable>("OnEnable", osk::kPrivate);
    d.template Method<&Settings::OnDisable>("OnDisable", osk::kPrivate);
    d.template Method<&Settings::OnDestroy>("OnDestroy", osk::kPrivate);
}

OSK_DEFINE_CLASS(Settings, te::kCoreModuleImageName, "ScriptableObjectTests")
{
    DeclareSettingsMembers(d);
}
OSK_DEFINE_CLASS(PlainSettings, te::kCoreModuleImageName, "")
{
    DeclareSettingsMembers(d);
}
OSK_DEFINE_CLASS(AbstractSettings, te::kCoreModuleImageName, "ScriptableObjectTests")
{
    DeclareSettingsMembers(d);
    d.Abstract();
}

// Fragile destroys itself in the message named here ("" for none).
std::string s_DestroyIn;

struct Fragile : Settings
{
    OSK_CLASS(te::ScriptableObject);
    void Ctor();
    void Reset();
    void Awake();
    void Message(const char* message);
};

void Fragile::Message(const char* message)
{
    Record(message);
    if (s_DestroyIn == message)
        te::Object::DestroyImmediate(this);
}
void Fragile::Reset()
{
    Message("Reset");
}
void Fragile::Awake()
{
    Message("Awake");
}
void Fragile::Ctor()
{
    te::ScriptableObject::Ctor(this);
}

OSK_DEFINE_CLASS(Fragile, te::kCoreModuleImageName, "ScriptableObjectTests")
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Reset);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(OnEnable);
}

class ScriptableObjectTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        s_Calls.clear();
    }
    void TearDown() override
    {
        for (int32_t id : m_Instances)
        {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        EngineObjectsTest::TearDown();
    }

    // The native object behind an instance, remembered for cleaning up.
    ScriptBehaviour* NativeOf(te::Object* instance)
    {
        ScriptBehaviour* native = reinterpret_cast<ScriptBehaviour*>(instance->m_CachedPtr);
        if (native != nullptr)
            m_Instances.push_back(native->GetInstanceID());
        return native;
    }

    // What "new Settings()" compiles to: a new object of the class and its constructor.
    static te::ScriptableObject* New(osk::Class* klass)
    {
        te::ScriptableObject* instance = static_cast<te::ScriptableObject*>(osk::AllocateObject(klass));
        static_cast<Settings*>(instance)->Ctor();
        return instance;
    }

    std::vector<int32_t> m_Instances;
};

TEST_F(ScriptableObjectTest, CreateInstanceBindsANewInstanceToANewNativeObjectAndAwakensIt)
{
    for (bool generic : {false, true})
    {
        SCOPED_TRACE(generic);
        s_Calls.clear();
        LogCapture capture;
        Settings* settings = generic ? te::ScriptableObject::CreateInstance<Settings>()
                                     : static_cast<Settings*>(te::ScriptableObject::CreateInstance(
                                           te::TypeObjectFromHandle(Settings::GetClass())));
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->klass, Settings::GetClass());
        EXPECT_EQ(settings->value, 7);
        ScriptBehaviour* native = NativeOf(settings);
        ASSERT_NE(native, nullptr);
        EXPECT_NE(native->GetInstanceID(), 0);
        EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(native->GetInstance().Get(), settings);
        EXPECT_TRUE(IsScriptableObjectBehaviour(*native));
        // The native object exists before the constructor runs, which finds it present.
        EXPECT_EQ(s_Calls, (std::vector<std::string>{"ctor", "ctor bound", "Awake", "OnEnable"}));
        EXPECT_EQ(capture.Text(), "");
    }
}

TEST_F(ScriptableObjectTest, WithoutTheResetFlagTheInstanceIsBoundButNotAwakened)
{
    Settings* settings = static_cast<Settings*>(te::ScriptableObject::CreateScriptableObjectInstanceFromType(
        te::TypeObjectFromHandle(Settings::GetClass()), false));
    ASSERT_NE(settings, nullptr);
    ScriptBehaviour* native = NativeOf(settings);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetInstance().Get(), settings);
    EXPECT_FALSE(native->IsAwakeCalled());
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"ctor", "ctor bound"}));
}

TEST_F(ScriptableObjectTest, ClassesThatCannotBeMadeGiveNull)
{
    const struct
    {
        osk::Class* klass;
        const char* error; // null: nothing logged
    } cases[] = {
        {nullptr, nullptr},
        {AbstractSettings::GetClass(), "Can not create instance of abstract class 'AbstractSettings'."},
        {osk::Corlib().string,
         "Instance of String couldn't be created. The the script class needs to derive from ScriptableObject."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.error != nullptr ? test.error : "(null type)");
        s_Calls.clear();
        LogCapture capture;
        osk::Object* type = test.klass != nullptr ? te::TypeObjectFromHandle(test.klass) : nullptr;
        EXPECT_EQ(te::ScriptableObject::CreateInstance(type), nullptr);
        EXPECT_TRUE(s_Calls.empty());
        if (test.error != nullptr)
            EXPECT_TRUE(capture.Contains(test.error)) << capture.Text();
        else
            EXPECT_EQ(capture.Text(), "");
    }
    // The generic form casts: an instance of another class raises.
    const RaisedScriptException raised =
        CatchScriptException([] { te::StrictCast<te::GameObject>(te::ScriptableObject::CreateInstance<Settings>()); });
    EXPECT_EQ(raised.className, "System.InvalidCastException");
}

TEST_F(ScriptableObjectTest, NewWarnsOncePerInstanceThenBindsAndAwakensIt)
{
    const struct
    {
        osk::Class* klass;
        const char* warning;
    } cases[] = {
        {Settings::GetClass(), "ScriptableObjectTests.Settings must be instantiated using the "
                               "ScriptableObject.CreateInstance method instead of new Settings."},
        {PlainSettings::GetClass(),
         "PlainSettings must be instantiated using the ScriptableObject.CreateInstance method instead of new "
         "PlainSettings."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.warning);
        s_Calls.clear();
        LogCapture capture;
        te::ScriptableObject* instance = New(test.klass);
        ScriptBehaviour* native = NativeOf(instance);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetInstance().Get(), instance);
        EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(s_Calls, (std::vector<std::string>{"ctor", "Awake", "OnEnable", "ctor bound"}));
        EXPECT_TRUE(capture.Contains(test.warning)) << capture.Text();
        EXPECT_EQ(capture.Prints().size(), 1u) << capture.Text();
        // The instance works like one made by CreateInstance.
        EXPECT_FALSE(te::Object::op_Equality(instance, nullptr));
        EXPECT_NE(te::Object::GetInstanceID(instance), 0);
    }
}

TEST_F(ScriptableObjectTest, AnInstanceDestroyedWhileItIsMadeEqualsNull)
{
    const struct
    {
        const char* destroyIn;
        bool playing;
        std::vector<std::string> calls;
    } cases[] = {
        {"", true, {"Awake", "OnEnable"}},
        {"Awake", true, {"Awake"}},
        // Outside play the script's Reset runs first, and nothing after it when it destroys.
        {"", false, {"Reset", "Awake", "OnEnable"}},
        {"Reset", false, {"Reset"}},
    };
    const bool wasPlaying = IsPlaying();
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.destroyIn);
        SCOPED_TRACE(test.playing);
        SetIsPlaying(test.playing);
        s_Calls.clear();
        s_DestroyIn = test.destroyIn;
        te::ScriptableObject* instance =
            te::ScriptableObject::CreateInstance(te::TypeObjectFromHandle(Fragile::GetClass()));
        SetIsPlaying(wasPlaying);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->klass, Fragile::GetClass());
        EXPECT_EQ(s_Calls, test.calls);
        const bool destroyed = test.destroyIn[0] != '\0';
        EXPECT_EQ(te::Object::op_Equality(instance, nullptr), destroyed);
        NativeOf(instance);
    }
    s_DestroyIn.clear();
}

// Made in a frame of its own, so that no copy of the reference stays on the test's stack.
__attribute__((noinline)) uint32_t CreateAndDestroy(int32_t& nativeID)
{
    Settings* settings = te::ScriptableObject::CreateInstance<Settings>();
    nativeID = te::Object::GetInstanceID(settings);
    const uint32_t weak = osk::NewWeakHandle(settings);
    te::Object::DestroyImmediate(settings);
    EXPECT_TRUE(te::Object::op_Equality(settings, nullptr));
    EXPECT_EQ(settings->m_CachedPtr, 0);
    return weak;
}

__attribute__((noinline)) void ClearStack()
{
    volatile char scratch[16384];
    memset(const_cast<char*>(scratch), 0, sizeof(scratch));
}

TEST_F(ScriptableObjectTest, ADestroyedInstanceEqualsNullAndIsCollected)
{
    int32_t nativeID = 0;
    const uint32_t weak = CreateAndDestroy(nativeID);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"ctor", "ctor bound", "Awake", "OnEnable", "OnDisable", "OnDestroy"}));
    EXPECT_NE(nativeID, 0);
    EXPECT_EQ(::Object::IDToPointer(nativeID), nullptr);

    // And the script object goes with the next collections. The collector reads stacks and
    // registers conservatively, so a stale word may keep one of them a while longer: of several
    // destroyed instances nearly all must be gone (a handle the engine kept would keep them all).
    constexpr int kMore = 7;
    uint32_t weaks[kMore + 1] = {weak};
    // Destroying lets go of the engine's handle at once: each instance leaves only the test's
    // weak handle (the first one also made what the class keeps for good).
    const uint32_t handlesBefore = osk::GetLiveHandleCount();
    for (int i = 1; i <= kMore; ++i)
        weaks[i] = CreateAndDestroy(nativeID);
    EXPECT_EQ(osk::GetLiveHandleCount(), handlesBefore + kMore);
    ClearStack();
    osk::Collect();
    osk::Collect();
    int alive = 0;
    for (uint32_t handle : weaks)
    {
        if (osk::GetHandleTarget(handle) != nullptr)
            ++alive;
        osk::FreeHandle(handle);
    }
    EXPECT_LE(alive, 1);
}
} // namespace ScriptableObjectTests
