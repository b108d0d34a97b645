/*
 * Implements two script behaviours whose printed lines reveal the order of engine messages.
 * MessageRecorder turns each message into a line through Record, and its three per-frame messages
 * are limited by counters shared by the whole process. Toggler counts its own updates and switches
 * the recorder beside it off and on again, which gives the run a disable and an enable to show.
 * The class definitions at the end register the handlers and the counter field with the script
 * runtime.
 */
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace PlayerTests
{
struct MessageRecorder : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void Record(const char* message);
    void Awake() { Record("Awake"); }
    void OnEnable() { Record("OnEnable"); }
    void Start() { Record("Start"); }
    void OnDisable() { Record("OnDisable"); }
    void OnDestroy() { Record("OnDestroy"); }
    void FixedUpdate();
    void Update();
    void LateUpdate();
};

struct Toggler : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    int32_t updates;
    void Update();
};

namespace
{
// Updates counted per recorder would need a field; the recorders of a run share one budget of
// printed update frames, enough to show the order without flooding the output.
int s_RecordedFixedUpdates = 0;
// Separate from the other two counters, so a frame with several fixed updates uses up only the
// FixedUpdate lines.
int s_RecordedUpdates = 0;
int s_RecordedLateUpdates = 0;
constexpr int kRecordedFrames = 3;
} // namespace

void MessageRecorder::Record(const char* message)
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(this);
    const std::string name =
        gameObject != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(gameObject)) : std::string("(none)");
    std::printf("%s MessageRecorder %s\n", name.c_str(), message);
    std::fflush(stdout);
}

void MessageRecorder::FixedUpdate()
{
    // The counter is compared before it grows: calls that find 0, 1 and 2 print, and the fourth
    // finds 3 and stays silent. Two recorders in one scene get three lines between them, not three
    // each.
    if (s_RecordedFixedUpdates++ < kRecordedFrames)
        Record("FixedUpdate");
}

void MessageRecorder::Update()
{
    if (s_RecordedUpdates++ < kRecordedFrames)
        Record("Update");
}

void MessageRecorder::LateUpdate()
{
    if (s_RecordedLateUpdates++ < kRecordedFrames)
        Record("LateUpdate");
}

void Toggler::Update()
{
    // Counts from 1, given that the field starts at zero. Updates 2 and 4 go on; every other one
    // ends here.
    const int32_t update = ++updates;
    if (update != 2 && update != 4)
        return;
    auto* recorder = TevraEngine::Component::GetComponent<MessageRecorder>(this);
    if (recorder == nullptr)
        return;
    // Printed before the switch, so lines the recorder prints in response come after this one.
    std::printf("Toggler %s the recorder\n", update == 2 ? "disables" : "enables");
    std::fflush(stdout);
    TevraEngine::Behaviour::set_enabled(recorder, update == 4);
}

OSK_DEFINE_CLASS(MessageRecorder, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(FixedUpdate);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(LateUpdate);
    OSK_MESSAGE(OnDisable);
    OSK_MESSAGE(OnDestroy);
}

OSK_DEFINE_CLASS(Toggler, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(updates, osk::kPrivate);
    OSK_MESSAGE(Update);
}
} // namespace PlayerTests
