/*
 * Implements a behaviour that shows whether shared references survive being stored in a scene and
 * loaded again. FillForBundle builds one Payload and one Marker and points two fields at the same
 * Payload; after loading, Awake prints the contents and whether those two fields still meet in one
 * object. The fields are registered as serialized by reference, on which that result depends. The
 * values set in FillForBundle are the ones Awake is expected to print, so the two methods must
 * change together.
 */
#include "ScriptApi/Tests/PlayerScripts/ReferenceKeeperScripts.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerFieldScripts.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
// PlayerTests.Marker: a serializable class held by reference.
struct Marker : osk::Object
{
    OSK_CLASS(osk::Object);
    float weight;
    osk::Ref<osk::String> colour;
};

struct ReferenceKeeper : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    osk::Ref<Payload> m_Payload;
    osk::Ref<Marker> m_Marker;
    osk::Ref<Payload> m_Again; // the same object as m_Payload

    void Awake();
    void FillForBundle(TevraEngine::GameObject* partner);
};

namespace
{
// Makes a null string visible as "(null)" instead of converting it, so an object that arrived
// without its string still gives a full line.
std::string Text(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : std::string("(null)");
}
} // namespace

void ReferenceKeeper::Awake()
{
    osk::String* name = TevraEngine::Object::get_name(TevraEngine::Component::get_gameObject(this));
    std::string line = Text(name) + " ReferenceKeeper Awake";
    const Payload* payload = m_Payload;
    line += " payload=" +
            (payload != nullptr ? std::to_string(payload->value) + "/" + Text(payload->label) : std::string("(null)"));
    const Marker* marker = m_Marker;
    char weight[32];
    // Formatted even when the marker is null; the 0.0 is then discarded, because the next
    // statement prints "(null)". %g drops trailing zeros, so 0.25 prints as "0.25".
    std::snprintf(weight, sizeof(weight), "%g", marker != nullptr ? static_cast<double>(marker->weight) : 0.0);
    line += " marker=" + (marker != nullptr ? std::string(weight) + "/" + Text(marker->colour) : std::string("(null)"));
    // Compares identity, not contents: two separate payloads both holding 700/kept print False.
    // Two null fields print False as well, so lost references can't pass for a shared one.
    line += std::string(" same=") + (m_Payload != nullptr && m_Payload.Get() == m_Again.Get() ? "True" : "False");
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void ReferenceKeeper::FillForBundle(TevraEngine::GameObject*)
{
    auto* payload = static_cast<Payload*>(osk::AllocateObject(Payload::GetClass()));
    payload->value = 700;
    payload->label = osk::NewString("kept");
    auto* marker = static_cast<Marker*>(osk::AllocateObject(Marker::GetClass()));
    marker->weight = 0.25f;
    marker->colour = osk::NewString("red");
    m_Payload = payload;
    m_Marker = marker;
    // Stores the same pointer again, not a second payload with equal values; that sharing is what
    // Awake tests.
    m_Again = payload;
}

OSK_DEFINE_CLASS(Marker, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    d.Serializable();
    OSK_FIELD(weight);
    OSK_FIELD(colour);
}

OSK_DEFINE_CLASS(ReferenceKeeper, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_FIELD(m_Payload, TevraEngine::kSerializeReference);
    OSK_FIELD(m_Marker, TevraEngine::kSerializeReference);
    // Needs the by-reference flag just as m_Payload does, since both must lead back to one stored
    // object.
    OSK_FIELD(m_Again, TevraEngine::kSerializeReference);
    OSK_MESSAGE(Awake);
    OSK_METHOD(FillForBundle, "partner");
}
} // namespace PlayerTests
