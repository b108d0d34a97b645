/*
 * Shows whether serialized fields of many kinds arrive with their values: number, string, array,
 * list, struct, game object, object held by reference and curve. FillForBundle gives every field a
 * known value, and Awake prints them all on one line. For those values it reads count=41
 * title=Walker weights=0.5,1,1.5 path=(0,2,-3);(1,2,-3) settings=0.75/6, then the partner's name,
 * payload=900/held and curve=(0,0);(2,4)@1=2. A change to the values in one method changes the
 * line that the other prints.
 */
#include "ScriptApi/Tests/PlayerScripts/PlayerFieldScripts.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Math/AnimationCurve.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
// PlayerTests.Settings: a serializable struct.
struct Settings
{
    OSK_STRUCT;
    float speed;
    int32_t level;
};

struct FieldReporter : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    int32_t m_Count;
    osk::Ref<osk::String> m_Title;
    osk::Ref<osk::Array> m_Weights;   // float[]
    osk::Ref<osk::ListObject> m_Path; // List<Vector3>
    Settings m_Settings;
    osk::Ref<TevraEngine::GameObject> m_Partner;
    osk::Ref<Payload> m_Payload; // held by reference
    osk::Ref<TevraEngine::AnimationCurve> m_Curve;

    void Awake();
    void FillForBundle(TevraEngine::GameObject* partner);
};

namespace
{
std::string NameOf(TevraEngine::Object* engineObject)
{
    if (engineObject == nullptr)
        return "(none)";
    osk::String* name = TevraEngine::Object::get_name(engineObject);
    return name != nullptr ? osk::ToUtf8(name) : std::string("(none)");
}

// The shortest usual form, so 1.0 prints as "1" and 0.5 as "0.5". Six significant digits with sign
// and exponent fit well within the buffer.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// The field itself is only a reference to some array, so the element type has to be supplied by
// this function when the class is declared; VectorListClass does the same for the list.
osk::Class* FloatArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().single, 1);
}

osk::Class* VectorListClass()
{
    // Comes before the Vector3 class is used, as that class belongs to the core module's image.
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    return osk::GetListClass(TevraEngine::Vector3::GetClass());
}
} // namespace

void FieldReporter::Awake()
{
    std::string line = NameOf(TevraEngine::Component::get_gameObject(this)) + " FieldReporter Awake";
    line += " count=" + std::to_string(m_Count);
    line += " title=" + (m_Title != nullptr ? osk::ToUtf8(m_Title) : std::string("(null)"));
    line += " weights=";
    // The null test sits in the loop condition, so a null array prints nothing after "weights=",
    // the same as an empty one. The list below behaves alike.
    for (uint64_t i = 0; m_Weights != nullptr && i < m_Weights->length; ++i)
        line += (i != 0 ? "," : "") + Number(osk::ArrayElements<float>(m_Weights)[i]);
    line += " path=";
    // Bounded by the list's size and not by the length of its items array, which can have spare
    // slots beyond the last element.
    for (int32_t i = 0; m_Path != nullptr && i < m_Path->size; ++i)
    {
        const TevraEngine::Vector3& point = osk::ArrayElements<TevraEngine::Vector3>(m_Path->items)[i];
        line += (i != 0 ? ";(" : "(") + Number(point.x) + "," + Number(point.y) + "," + Number(point.z) + ")";
    }
    line += " settings=" + Number(m_Settings.speed) + "/" + std::to_string(m_Settings.level);
    line += " partner=" + NameOf(m_Partner);
    const Payload* payload = m_Payload;
    line += " payload=" + (payload != nullptr ? std::to_string(payload->value) + "/" +
                                                    (payload->label != nullptr ? osk::ToUtf8(payload->label) : "")
                                              : std::string("(null)"));
    // The keys as the engine curve holds them, and its value between them.
    line += " curve=";
    // The script object only wraps the engine's curve, so the keys are read through its pointer. A
    // missing script object and one without an engine curve both print "(null)".
    const ::AnimationCurve* curve =
        m_Curve != nullptr ? reinterpret_cast<const ::AnimationCurve*>(m_Curve->m_Ptr) : nullptr;
    if (curve == nullptr)
        line += "(null)";
    else
    {
        for (size_t i = 0; i < curve->GetKeyCount(); ++i)
            line += (i != 0 ? ";(" : "(") + Number(curve->GetKey(i).time) + "," + Number(curve->GetKey(i).value) + ")";
        // Time 1 lies between the two keys, so this checks the slopes as well as the stored
        // points.
        line += "@1=" + Number(curve->EvaluateWithoutCache(1.0f));
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void FieldReporter::FillForBundle(TevraEngine::GameObject* partner)
{
    // No field is left at zero or null, given a partner, so one that is lost on the way can be
    // seen in the printed line.
    m_Count = 41;
    m_Title = osk::NewString("Walker");
    osk::Array* weights = osk::NewArray(osk::Corlib().single, 3);
    // Gives 0.5, 1 and 1.5, which are exact as floats and print without rounding.
    for (int i = 0; i < 3; ++i)
        osk::ArrayElements<float>(weights)[i] = 0.5f * static_cast<float>(i + 1);
    m_Weights = weights;
    osk::ListObject* path = osk::NewList(VectorListClass());
    for (int i = 0; i < 2; ++i)
    {
        const TevraEngine::Vector3 point = {static_cast<float>(i), 2.0f, -3.0f};
        osk::ListAdd(path, &point);
    }
    m_Path = path;
    m_Settings = {0.75f, 6};
    m_Partner = partner;
    auto* payload = static_cast<Payload*>(osk::AllocateObject(Payload::GetClass()));
    payload->value = 900;
    payload->label = osk::NewString("held");
    m_Payload = payload;
    // A straight rise from (0,0) to (2,4): the stored keys and slopes alone give 2 at time 1.
    osk::Array* keys = osk::NewArray(TevraEngine::Keyframe::GetClass(), 2);
    TevraEngine::Keyframe* key = osk::ArrayElements<TevraEngine::Keyframe>(keys);
    // After time and value come the two slopes, each 2 because the curve rises 4 over 2 units of
    // time. Halfway, the cubic gives (0 + 4) / 2 plus (2 - 2) * 2 / 8, which is 2.
    key[0] = {0.0f, 0.0f, 2.0f, 2.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f};
    key[1] = {2.0f, 4.0f, 2.0f, 2.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f};
    auto* curve =
        static_cast<TevraEngine::AnimationCurve*>(osk::AllocateObject(TevraEngine::AnimationCurve::GetClass()));
    TevraEngine::AnimationCurve::CtorWithKeys(curve, keys);
    m_Curve = curve;
}

OSK_DEFINE_CLASS(Settings, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    d.Serializable();
    OSK_FIELD(speed);
    OSK_FIELD(level);
}

OSK_DEFINE_CLASS(Payload, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    d.Serializable();
    OSK_FIELD(value);
    OSK_FIELD(label);
}

OSK_DEFINE_CLASS(FieldReporter, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(m_Count);
    OSK_FIELD(m_Title);
    // The declared type must match what FillForBundle stores and Awake reads, since both treat the
    // elements as floats without checking.
    OSK_FIELD(m_Weights, osk::TypeIs(&FloatArrayClass));
    OSK_FIELD(m_Path, osk::TypeIs(&VectorListClass));
    OSK_FIELD(m_Settings);
    OSK_FIELD(m_Partner);
    // Carries the mark for a reference, unlike the settings struct above, whose values lie within
    // the behaviour itself.
    OSK_FIELD(m_Payload, TevraEngine::kSerializeReference);
    OSK_FIELD(m_Curve);
    OSK_MESSAGE(Awake);
    OSK_METHOD(FillForBundle, "partner");
}
} // namespace PlayerTests
