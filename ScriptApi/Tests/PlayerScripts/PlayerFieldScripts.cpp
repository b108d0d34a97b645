#include "ScriptApi/Tests/PlayerScripts/PlayerFieldScripts.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Math/AnimationCurve.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
// PlayerTests.Settings: a serializable struct.
struct Settings
{
    float speed;
    int32_t level;
};

// PlayerTests.Payload: a serializable class, held by reference.
struct Payload : osk::Object
{
    int32_t value;
    osk::String* label;
};
OSK_SCRIPT_CLASS(Payload);

struct FieldReporter : TevraEngine::ScriptBehaviour
{
    int32_t m_Count;
    osk::String* m_Title;
    osk::Array* m_Weights;   // float[]
    osk::ListObject* m_Path; // List<Vector3>
    Settings m_Settings;
    osk::Object* m_Partner; // GameObject
    osk::Object* m_Payload; // SerializeReference Payload
    TevraEngine::AnimationCurve* m_Curve;
};
OSK_SCRIPT_CLASS(FieldReporter);

namespace
{
osk::Class* s_PayloadClass = nullptr;

template <class T>
void Store(T** slot, osk::Object* value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(slot), value);
}

std::string NameOf(osk::Object* engineObject)
{
    if (engineObject == nullptr)
        return "(none)";
    osk::String* name = TevraEngine::Object::get_name(static_cast<TevraEngine::Object*>(engineObject));
    return name != nullptr ? osk::ToUtf8(name) : std::string("(none)");
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

void ReporterAwake(FieldReporter* self)
{
    std::string line = NameOf(TevraEngine::Component::get_gameObject(self)) + " FieldReporter Awake";
    line += " count=" + std::to_string(self->m_Count);
    line += " title=" + (self->m_Title != nullptr ? osk::ToUtf8(self->m_Title) : std::string("(null)"));
    line += " weights=";
    for (uint64_t i = 0; self->m_Weights != nullptr && i < self->m_Weights->length; ++i)
        line += (i != 0 ? "," : "") + Number(osk::ArrayElements<float>(self->m_Weights)[i]);
    line += " path=";
    for (int32_t i = 0; self->m_Path != nullptr && i < self->m_Path->size; ++i)
    {
        const TevraEngine::Vector3& point = osk::ArrayElements<TevraEngine::Vector3>(self->m_Path->items)[i];
        line += (i != 0 ? ";(" : "(") + Number(point.x) + "," + Number(point.y) + "," + Number(point.z) + ")";
    }
    line += " settings=" + Number(self->m_Settings.speed) + "/" + std::to_string(self->m_Settings.level);
    line += " partner=" + NameOf(self->m_Partner);
    const Payload* payload = static_cast<const Payload*>(self->m_Payload);
    line += " payload=" + (payload != nullptr ? std::to_string(payload->value) + "/" +
                                                    (payload->label != nullptr ? osk::ToUtf8(payload->label) : "")
                                              : std::string("(null)"));
    // The keys as the engine curve holds them, and its value between them.
    line += " curve=";
    const ::AnimationCurve* curve =
        self->m_Curve != nullptr ? reinterpret_cast<const ::AnimationCurve*>(self->m_Curve->m_Ptr) : nullptr;
    if (curve == nullptr)
        line += "(null)";
    else
    {
        for (size_t i = 0; i < curve->GetKeyCount(); ++i)
            line += (i != 0 ? ";(" : "(") + Number(curve->GetKey(i).time) + "," + Number(curve->GetKey(i).value) + ")";
        line += "@1=" + Number(curve->EvaluateWithoutCache(1.0f));
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void FillForBundle(FieldReporter* self, osk::Object* partner)
{
    self->m_Count = 41;
    Store(&self->m_Title, osk::NewString("Walker"));
    osk::Array* weights = osk::NewArray(osk::Corlib().single, 3);
    for (int i = 0; i < 3; ++i)
        osk::ArrayElements<float>(weights)[i] = 0.5f * static_cast<float>(i + 1);
    Store(&self->m_Weights, weights);
    osk::ListObject* path = osk::NewList(osk::GetListClass(TevraEngine::Vector3::s_Class));
    for (int i = 0; i < 2; ++i)
    {
        const TevraEngine::Vector3 point = {static_cast<float>(i), 2.0f, -3.0f};
        osk::ListAdd(path, &point);
    }
    Store(&self->m_Path, path);
    self->m_Settings = {0.75f, 6};
    Store(&self->m_Partner, partner);
    Payload* payload = static_cast<Payload*>(osk::AllocateObject(s_PayloadClass));
    payload->value = 900;
    Store(&payload->label, osk::NewString("held"));
    Store(&self->m_Payload, payload);
    // A straight rise from (0,0) to (2,4): the stored keys and slopes alone give 2 at time 1.
    osk::Array* keys = osk::NewArray(TevraEngine::Keyframe::GetClass(), 2);
    TevraEngine::Keyframe* key = osk::ArrayElements<TevraEngine::Keyframe>(keys);
    key[0] = {0.0f, 0.0f, 2.0f, 2.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f};
    key[1] = {2.0f, 4.0f, 2.0f, 2.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f};
    auto* curve =
        static_cast<TevraEngine::AnimationCurve*>(osk::AllocateObject(TevraEngine::AnimationCurve::GetClass()));
    TevraEngine::AnimationCurve::CtorWithKeys(curve, keys);
    Store(&self->m_Curve, curve);
}

void DefinePlayerFieldScripts(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Image* core = osk::FindImage(TevraEngine::kCoreModuleImageName);
    constexpr uint32_t kSerializable = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;
    osk::Class* settings =
        osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "Settings", sizeof(osk::Object) + sizeof(Settings))
            .ValueType(sizeof(Settings))
            .Flags(kSerializable)
            .PointerFree()
            .Field("speed", osk::ByVal(c.single), sizeof(osk::Object) + offsetof(Settings, speed))
            .Field("level", osk::ByVal(c.int32), sizeof(osk::Object) + offsetof(Settings, level))
            .Done();
    s_PayloadClass = osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "Payload", sizeof(Payload))
                         .Flags(kSerializable)
                         .Field("value", osk::ByVal(c.int32), osk::OffsetOf(&Payload::value))
                         .Field("label", osk::ByVal(c.string), osk::OffsetOf(&Payload::label))
                         .Done();
    osk::ClassBuilder(image, kPlayerTestScriptsNamespace, kFieldReporterClassName, sizeof(FieldReporter))
        .Parent(TevraEngine::ScriptBehaviour::GetClass())
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&FieldReporter::m_Count))
        .Field("m_Title", osk::ByVal(c.string), osk::OffsetOf(&FieldReporter::m_Title))
        .Field("m_Weights", osk::ByVal(osk::GetArrayClass(c.single, 1)), osk::OffsetOf(&FieldReporter::m_Weights))
        .Field("m_Path", osk::ByVal(osk::GetListClass(TevraEngine::Vector3::s_Class)),
               osk::OffsetOf(&FieldReporter::m_Path))
        .Field("m_Settings", osk::ByVal(settings), osk::OffsetOf(&FieldReporter::m_Settings))
        .Field("m_Partner", osk::ByVal(TevraEngine::GameObject::GetClass()), osk::OffsetOf(&FieldReporter::m_Partner))
        .Field("m_Payload", osk::ByVal(s_PayloadClass), osk::OffsetOf(&FieldReporter::m_Payload))
        .FieldAttribute(osk::FindClass(core, "TevraEngine", "SerializeReference"))
        .Field("m_Curve", osk::ByVal(TevraEngine::AnimationCurve::GetClass()), osk::OffsetOf(&FieldReporter::m_Curve))
        .Method("Awake", &osk::InstanceInvoker<&ReporterAwake>::Invoke, osk::ByVal(c.voidClass), {},
                osk::kMethodAttributePrivate)
        .Method(kFieldReporterFillMethod, &osk::InstanceInvoker<&FillForBundle>::Invoke, osk::ByVal(c.voidClass),
                {{"partner", osk::ByVal(TevraEngine::GameObject::GetClass())}})
        .Done();
}
// After the image's own behaviours.
osk::ImageRegistration s_PlayerFieldScripts(kPlayerTestScriptsImage, &DefinePlayerFieldScripts, 100);
} // namespace
} // namespace PlayerTests
