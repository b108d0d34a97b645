#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace PlayerTests
{
struct MessageRecorder : TevraEngine::ScriptBehaviour
{
    static osk::Class* GetClass();
};
OSK_SCRIPT_CLASS(MessageRecorder);

struct Toggler : TevraEngine::ScriptBehaviour
{
    int32_t updates;
};
OSK_SCRIPT_CLASS(Toggler);

namespace
{
osk::Class* s_MessageRecorderClass = nullptr;
// Updates counted per recorder would need a field; the recorders of a run share one budget of
// printed update frames, enough to show the order without flooding the output.
int s_RecordedFixedUpdates = 0;
int s_RecordedUpdates = 0;
int s_RecordedLateUpdates = 0;
constexpr int kRecordedFrames = 3;

void Record(MessageRecorder* self, const char* message)
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(self);
    const std::string name =
        gameObject != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(gameObject)) : std::string("(none)");
    std::printf("%s MessageRecorder %s\n", name.c_str(), message);
    std::fflush(stdout);
}

void Awake(MessageRecorder* self)
{
    Record(self, "Awake");
}
void OnEnable(MessageRecorder* self)
{
    Record(self, "OnEnable");
}
void Start(MessageRecorder* self)
{
    Record(self, "Start");
}
void OnDisable(MessageRecorder* self)
{
    Record(self, "OnDisable");
}
void OnDestroy(MessageRecorder* self)
{
    Record(self, "OnDestroy");
}
void FixedUpdate(MessageRecorder* self)
{
    if (s_RecordedFixedUpdates++ < kRecordedFrames)
        Record(self, "FixedUpdate");
}
void Update(MessageRecorder* self)
{
    if (s_RecordedUpdates++ < kRecordedFrames)
        Record(self, "Update");
}
void LateUpdate(MessageRecorder* self)
{
    if (s_RecordedLateUpdates++ < kRecordedFrames)
        Record(self, "LateUpdate");
}

void TogglerUpdate(Toggler* self)
{
    const int32_t update = ++self->updates;
    if (update != 2 && update != 4)
        return;
    auto* recorder = TevraEngine::Component::GetComponent<MessageRecorder>(self);
    if (recorder == nullptr)
        return;
    std::printf("Toggler %s the recorder\n", update == 2 ? "disables" : "enables");
    std::fflush(stdout);
    TevraEngine::Behaviour::set_enabled(recorder, update == 4);
}

void DefinePlayerTestScripts(osk::Image& image)
{
    // The behaviours derive from the core module's classes, whichever image registered first.
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* scriptBehaviour = TevraEngine::ScriptBehaviour::GetClass();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    s_MessageRecorderClass =
        osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "MessageRecorder", sizeof(MessageRecorder))
            .Parent(scriptBehaviour)
            .Method("Awake", &osk::InstanceInvoker<&Awake>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("OnEnable", &osk::InstanceInvoker<&OnEnable>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("Start", &osk::InstanceInvoker<&Start>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("FixedUpdate", &osk::InstanceInvoker<&FixedUpdate>::Invoke, voidType, {},
                    osk::kMethodAttributePrivate)
            .Method("Update", &osk::InstanceInvoker<&Update>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("LateUpdate", &osk::InstanceInvoker<&LateUpdate>::Invoke, voidType, {},
                    osk::kMethodAttributePrivate)
            .Method("OnDisable", &osk::InstanceInvoker<&OnDisable>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("OnDestroy", &osk::InstanceInvoker<&OnDestroy>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Done();
    osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "Toggler", sizeof(Toggler))
        .Parent(scriptBehaviour)
        .Field("updates", osk::ByVal(c.int32), osk::OffsetOf(&Toggler::updates), osk::kFieldAttributePrivate)
        .Method("Update", &osk::InstanceInvoker<&TogglerUpdate>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
        .Done();
}
osk::ImageRegistration s_PlayerTestScripts(kPlayerTestScriptsImage, &DefinePlayerTestScripts);
} // namespace

osk::Class* MessageRecorder::GetClass()
{
    return s_MessageRecorderClass;
}
} // namespace PlayerTests
