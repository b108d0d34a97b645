/*
 * Prints a line at each step of a coroutine and for the first updates of each kind, so that the
 * order of the output shows where in the frame each wait ends. The runtime calls Start, Update and
 * FixedUpdate through the messages declared at the end. Nothing here sets the counters, so the
 * numbering relies on the fields of a new object being zero.
 */
#include "ScriptApi/Tests/PlayerScripts/CoroutineRecorder.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/WaitInstructions.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
struct CoroutineRecorder : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    int32_t updates;
    int32_t fixedUpdates;

    void Print(const std::string& what);
    osk::Routine Start();
    void Update();
    void FixedUpdate();
};

namespace
{
constexpr int kRecordedFrames = 5;
} // namespace

void CoroutineRecorder::Print(const std::string& what)
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(this);
    const std::string name =
        gameObject != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(gameObject)) : std::string("(none)");
    std::printf("%s CoroutineRecorder %s\n", name.c_str(), what.c_str());
    std::fflush(stdout);
}

// Each co_yield hands the runtime one wait and leaves the body there until that wait is over, so
// the line after it marks the moment of resuming.
osk::Routine CoroutineRecorder::Start()
{
    Print("begins");
    co_yield nullptr;
    Print("after null");
    co_yield TevraEngine::WaitForSeconds::New(0.05f);
    Print("after seconds");
    co_yield TevraEngine::WaitForFixedUpdate::New();
    Print("after fixed update");
}

void CoroutineRecorder::Update()
{
    // The count is raised before printing, so the lines run from 1 to 5 and then stop.
    if (updates < kRecordedFrames)
        Print("Update " + std::to_string(++updates));
}

void CoroutineRecorder::FixedUpdate()
{
    if (fixedUpdates < kRecordedFrames)
        Print("FixedUpdate " + std::to_string(++fixedUpdates));
}

OSK_DEFINE_CLASS(CoroutineRecorder, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(updates, osk::kPrivate);
    OSK_FIELD(fixedUpdates, osk::kPrivate);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(FixedUpdate);
}
} // namespace PlayerTests
