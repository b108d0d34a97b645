// The script side of scripted behaviours: the argument tests made before the engine is called,
// and the fixed arguments added to the caller's. The engine's side is stood in for by bodies
// registered under the engine's names, which record what reaches them.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"
#include "ScriptApi/Tests/ScopedInternalCallBodies.h"

namespace
{
using TevraEngine::ScriptBehaviour;

struct EngineCall
{
    std::string name;
    std::string methodName; // "<null>" for a null string
    float time = 0.0f;
    float repeatRate = 0.0f;
};
std::vector<EngineCall> s_Calls;
bool s_IsScriptBehaviour = true;

// Keeps a null string apart from an empty one: null gives "<null>", an empty string gives "".
std::string Text(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : "<null>";
}

// The signature matters in each of these bodies: Register derives the call type from it and
// registers that type with the body.
void InvokeDelayed(osk::Object*, osk::String* methodName, float time, float repeatRate)
{
    s_Calls.push_back({"InvokeDelayed", Text(methodName), time, repeatRate});
}
int32_t IsObjectScriptBehaviour(osk::Object*)
{
    // The question is logged like any other call, so tests can see whether it was asked and in
    // which order.
    s_Calls.push_back({"IsObjectScriptBehaviour", "", 0.0f, 0.0f});
    return s_IsScriptBehaviour ? 1 : 0;
}
osk::Object* StartCoroutineManaged(osk::Object* self, osk::String* methodName, osk::Object*)
{
    s_Calls.push_back({"StartCoroutineManaged", Text(methodName), 0.0f, 0.0f});
    // Returning the behaviour lets a test recognise this very answer when StartCoroutine hands it
    // back.
    return self;
}
osk::Object* StartCoroutineManaged2(osk::Object* self, osk::Object*)
{
    s_Calls.push_back({"StartCoroutineManaged2", "", 0.0f, 0.0f});
    return self;
}
void StopCoroutineManaged(osk::Object*, osk::Object*)
{
    s_Calls.push_back({"StopCoroutineManaged", "", 0.0f, 0.0f});
}
void StopCoroutine(osk::Object*, osk::String* methodName)
{
    s_Calls.push_back({"StopCoroutine", Text(methodName), 0.0f, 0.0f});
}

class ScriptBehaviourScriptSide : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Bodies.Register("TevraEngine.ScriptBehaviour::InvokeDelayed", &InvokeDelayed);
        m_Bodies.Register("TevraEngine.ScriptBehaviour::IsObjectScriptBehaviour", &IsObjectScriptBehaviour);
        m_Bodies.Register("TevraEngine.ScriptBehaviour::StartCoroutineManaged", &StartCoroutineManaged);
        m_Bodies.Register("TevraEngine.ScriptBehaviour::StartCoroutineManaged2", &StartCoroutineManaged2);
        m_Bodies.Register("TevraEngine.ScriptBehaviour::StopCoroutineManaged", &StopCoroutineManaged);
        m_Bodies.Register("TevraEngine.ScriptBehaviour::StopCoroutine", &StopCoroutine);
        s_Calls.clear();
        s_IsScriptBehaviour = true;
    }

    static ScriptBehaviour* NewBehaviour()
    {
        ScriptBehaviour* behaviour = static_cast<ScriptBehaviour*>(osk::AllocateObject(ScriptBehaviour::GetClass()));
        behaviour->m_CachedPtr = 0x4000;
        return behaviour;
    }

    ScopedInternalCallBodies m_Bodies;
};

TEST_F(ScriptBehaviourScriptSide, RepeatRatesAtMostTheSmallestStepAreRefusedBeforeTheEngineIsCalled)
{
    // Zero is accepted, and so is anything above 1e-5; negative rates and those up to and
    // including 1e-5 are refused. So 0.00001 raises while 0.0000101 passes. NaN passes because
    // every ordered comparison with it is false.
    const struct
    {
        float repeatRate;
        bool refused;
    } cases[] = {
        {0.0f, false},
        {1e-5f, true},
        {0.0000101f, false},
        {-1.0f, true},
        {5e-6f, true},
        {0.5f, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.repeatRate);
        // Emptied for each case, since the checks below count the calls of this case alone.
        s_Calls.clear();
        ScriptBehaviour* behaviour = NewBehaviour();
        const RaisedScriptException raised = CatchScriptException(
            [&] { ScriptBehaviour::InvokeRepeating(behaviour, osk::NewString("Fire"), 2.0f, test.repeatRate); });
        if (test.refused)
        {
            EXPECT_EQ(raised.className, "TevraEngine.TevraException");
            EXPECT_TRUE(s_Calls.empty());
        }
        else
        {
            EXPECT_EQ(raised.className, "");
            // An ASSERT, because the lines after it read the first entry.
            ASSERT_EQ(s_Calls.size(), 1u);
            EXPECT_EQ(s_Calls[0].methodName, "Fire");
            EXPECT_EQ(s_Calls[0].time, 2.0f);
            // NaN is not equal to itself, so EXPECT_EQ would fail even when the value arrived
            // unchanged.
            if (std::isnan(test.repeatRate))
                EXPECT_TRUE(std::isnan(s_Calls[0].repeatRate));
            else
                EXPECT_EQ(s_Calls[0].repeatRate, test.repeatRate);
        }
    }
}

TEST_F(ScriptBehaviourScriptSide, InvokeIsASingleDelayedCall)
{
    ScriptBehaviour* behaviour = NewBehaviour();
    ScriptBehaviour::Invoke(behaviour, osk::NewString("Reload"), 1.5f);
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].name, "InvokeDelayed");
    EXPECT_EQ(s_Calls[0].methodName, "Reload");
    EXPECT_EQ(s_Calls[0].time, 1.5f);
    // Checked apart from the value, because -0.0f and 0.0f compare equal.
    EXPECT_EQ(std::signbit(s_Calls[0].repeatRate), false);
    EXPECT_EQ(s_Calls[0].repeatRate, 0.0f);
}

TEST_F(ScriptBehaviourScriptSide, CoroutineArgumentsAreTestedBeforeTheBehaviourTestAndTheEngineCall)
{
    const struct
    {
        const char* what;
        // The casts on the null arguments below choose the overload: a String pointer means start
        // by name, an Object pointer means start or stop by enumerator.
        void (*body)(ScriptBehaviour*);
        const char* className;
        const char* message;
    } cases[] = {
        {"start by empty name", [](ScriptBehaviour* b) { ScriptBehaviour::StartCoroutine(b, osk::NewString("")); },
         "System.NullReferenceException", "methodName is null or empty"},
        {"start by null name",
         [](ScriptBehaviour* b) { ScriptBehaviour::StartCoroutine(b, static_cast<osk::String*>(nullptr)); },
         "System.NullReferenceException", "methodName is null or empty"},
        {"start by null enumerator",
         [](ScriptBehaviour* b) { ScriptBehaviour::StartCoroutine(b, static_cast<osk::Object*>(nullptr)); },
         "System.NullReferenceException", "routine is null"},
        {"stop by null enumerator",
         [](ScriptBehaviour* b) { ScriptBehaviour::StopCoroutine(b, static_cast<osk::Object*>(nullptr)); },
         "System.NullReferenceException", "routine is null"},
        {"stop by null coroutine", [](ScriptBehaviour* b) { ScriptBehaviour::StopCoroutineByCoroutine(b, nullptr); },
         "System.NullReferenceException", "routine is null"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        s_Calls.clear();
        ScriptBehaviour* behaviour = NewBehaviour();
        const RaisedScriptException raised = CatchScriptException([&] { test.body(behaviour); });
        EXPECT_EQ(raised.className, test.className);
        EXPECT_EQ(raised.message, test.message);
        // Even the question whether the object is a behaviour would be in the log, so an empty log
        // shows that the argument is tested before it.
        EXPECT_TRUE(s_Calls.empty());
    }
}

TEST_F(ScriptBehaviourScriptSide, AnObjectTheEngineDoesNotKnowAsABehaviourIsRefused)
{
    ScriptBehaviour* behaviour = NewBehaviour();
    osk::Object* routine = osk::AllocateObject(osk::Corlib().object);
    s_IsScriptBehaviour = false;
    const RaisedScriptException raised =
        CatchScriptException([&] { ScriptBehaviour::StartCoroutine(behaviour, osk::NewString("Walk")); });
    EXPECT_EQ(raised.className, "System.ArgumentException");
    // One entry: the question was asked, and after the answer 0 no start reached the engine.
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].name, "IsObjectScriptBehaviour");

    s_IsScriptBehaviour = true;
    s_Calls.clear();
    EXPECT_EQ(ScriptBehaviour::StartCoroutine(behaviour, routine), behaviour);
    EXPECT_EQ(ScriptBehaviour::StartCoroutine(behaviour, osk::NewString("Walk")), behaviour);
    // Each start logs two calls, first the question and then the start itself, so the starts are
    // entries 1 and 3.
    ASSERT_EQ(s_Calls.size(), 4u);
    EXPECT_EQ(s_Calls[1].name, "StartCoroutineManaged2");
    EXPECT_EQ(s_Calls[3].name, "StartCoroutineManaged");
    EXPECT_EQ(s_Calls[3].methodName, "Walk");
    osk::Collect();
    EXPECT_EQ(routine->klass, osk::Corlib().object);
}

// Unlike StartCoroutine, which raises on a null name, stopping by name makes no test of its own:
// the null reaches the engine's body, where Text logs it as "<null>".
TEST_F(ScriptBehaviourScriptSide, StopByMethodNamePassesANullNameToTheEngineUnchanged)
{
    ScriptBehaviour::StopCoroutine(NewBehaviour(), static_cast<osk::String*>(nullptr));
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].name, "StopCoroutine");
    EXPECT_EQ(s_Calls[0].methodName, "<null>");
}
} // namespace
