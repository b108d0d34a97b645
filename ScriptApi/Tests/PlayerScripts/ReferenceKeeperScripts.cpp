#include "ScriptApi/Tests/PlayerScripts/ReferenceKeeperScripts.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerFieldScripts.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
// PlayerTests.Payload as PlayerFieldScripts.cpp defines it.
struct KeptPayload : osk::Object
{
    int32_t value;
    osk::String* label;
};
OSK_SCRIPT_CLASS(KeptPayload);

// PlayerTests.Marker: a serializable class held by reference.
struct Marker : osk::Object
{
    float weight;
    osk::String* colour;
};
OSK_SCRIPT_CLASS(Marker);

struct ReferenceKeeper : TevraEngine::ScriptBehaviour
{
    osk::Object* m_Payload; // SerializeReference Payload
    osk::Object* m_Marker;  // SerializeReference Marker
    osk::Object* m_Again;   // SerializeReference Payload, the same object as m_Payload
};
OSK_SCRIPT_CLASS(ReferenceKeeper);

namespace
{
osk::Class* s_PayloadClass = nullptr;
osk::Class* s_MarkerClass = nullptr;

void Store(osk::Object** slot, osk::Object* value)
{
    osk::StoreReference(slot, value);
}

std::string Text(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : std::string("(null)");
}

void KeeperAwake(ReferenceKeeper* self)
{
    osk::String* name =
        TevraEngine::Object::get_name(static_cast<TevraEngine::Object*>(TevraEngine::Component::get_gameObject(self)));
    std::string line = Text(name) + " ReferenceKeeper Awake";
    const KeptPayload* payload = static_cast<const KeptPayload*>(self->m_Payload);
    line += " payload=" +
            (payload != nullptr ? std::to_string(payload->value) + "/" + Text(payload->label) : std::string("(null)"));
    const Marker* marker = static_cast<const Marker*>(self->m_Marker);
    char weight[32];
    std::snprintf(weight, sizeof(weight), "%g", marker != nullptr ? static_cast<double>(marker->weight) : 0.0);
    line += " marker=" + (marker != nullptr ? std::string(weight) + "/" + Text(marker->colour) : std::string("(null)"));
    line += std::string(" same=") + (self->m_Payload != nullptr && self->m_Payload == self->m_Again ? "True" : "False");
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void FillForBundle(ReferenceKeeper* self, osk::Object*)
{
    KeptPayload* payload = static_cast<KeptPayload*>(osk::AllocateObject(s_PayloadClass));
    payload->value = 700;
    Store(reinterpret_cast<osk::Object**>(&payload->label), osk::NewString("kept"));
    Marker* marker = static_cast<Marker*>(osk::AllocateObject(s_MarkerClass));
    marker->weight = 0.25f;
    Store(reinterpret_cast<osk::Object**>(&marker->colour), osk::NewString("red"));
    Store(&self->m_Payload, payload);
    Store(&self->m_Marker, marker);
    Store(&self->m_Again, payload);
}

void DefineReferenceKeeperScripts(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Image* core = osk::FindImage(TevraEngine::kCoreModuleImageName);
    osk::Class* serializeReference = osk::FindClass(core, "TevraEngine", "SerializeReference");
    constexpr uint32_t kSerializable = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;
    s_PayloadClass = osk::FindClass(&image, kPlayerTestScriptsNamespace, "Payload");
    s_MarkerClass = osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "Marker", sizeof(Marker))
                        .Flags(kSerializable)
                        .Field("weight", osk::ByVal(c.single), osk::OffsetOf(&Marker::weight))
                        .Field("colour", osk::ByVal(c.string), osk::OffsetOf(&Marker::colour))
                        .Done();
    osk::ClassBuilder(image, kPlayerTestScriptsNamespace, kReferenceKeeperClassName, sizeof(ReferenceKeeper))
        .Parent(TevraEngine::ScriptBehaviour::GetClass())
        .Field("m_Payload", osk::ByVal(s_PayloadClass), osk::OffsetOf(&ReferenceKeeper::m_Payload))
        .FieldAttribute(serializeReference)
        .Field("m_Marker", osk::ByVal(s_MarkerClass), osk::OffsetOf(&ReferenceKeeper::m_Marker))
        .FieldAttribute(serializeReference)
        .Field("m_Again", osk::ByVal(s_PayloadClass), osk::OffsetOf(&ReferenceKeeper::m_Again))
        .FieldAttribute(serializeReference)
        .Method("Awake", &osk::InstanceInvoker<&KeeperAwake>::Invoke, osk::ByVal(c.voidClass), {},
                osk::kMethodAttributePrivate)
        .Method(kFieldReporterFillMethod, &osk::InstanceInvoker<&FillForBundle>::Invoke, osk::ByVal(c.voidClass),
                {{"partner", osk::ByVal(TevraEngine::GameObject::GetClass())}})
        .Done();
}
// After the field scripts, whose Payload it holds.
osk::ImageRegistration s_ReferenceKeeperScripts(kPlayerTestScriptsImage, &DefineReferenceKeeperScripts, 110);
} // namespace
} // namespace PlayerTests
