// PlayerTests.ResourceReader and PlayerTests.Tally: resources loaded by path and type from a
// behaviour of a running scene, and a scriptable object made at run time.
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/ScriptableObject.h"
#include "ScriptApi/CoreModule/TextAsset.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace te = TevraEngine;

struct Tally : te::ScriptableObject
{
    static osk::Class* s_Class;
    static osk::Class* GetClass() { return s_Class; }
};
OSK_SCRIPT_CLASS(Tally);
osk::Class* Tally::s_Class = nullptr;

namespace
{
void Print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string NameOf(te::Object* object)
{
    return te::Object::op_Equality(object, nullptr) ? std::string("null") : osk::ToUtf8(te::Object::get_name(object));
}

void TallyCtor(Tally* self)
{
    te::ScriptableObject::Ctor(self);
}

void TallyAwake(Tally*)
{
    Print("Tally Awake");
}

void Start(te::ScriptBehaviour*)
{
    te::Object* text =
        te::Resources::Load(osk::NewString("Texts\\Greeting"), te::TypeObjectFromHandle(te::TextAsset::GetClass()));
    Print("ResourceReader text: " + (te::Object::op_Equality(text, nullptr)
                                         ? std::string("null")
                                         : osk::ToUtf8(te::TextAsset::get_text(te::StrictCast<te::TextAsset>(text)))));
    Print("ResourceReader missing: " + NameOf(te::Resources::Load(osk::NewString("texts/missing"))));
    Print("ResourceReader wrong type: " +
          NameOf(te::Resources::Load(osk::NewString("texts/greeting"),
                                     te::TypeObjectFromHandle(te::GameObject::GetClass()))));
    te::Object* prefab =
        te::Resources::Load(osk::NewString("PREFABS/Mech"), te::TypeObjectFromHandle(te::GameObject::GetClass()));
    Print("ResourceReader prefab: " + NameOf(prefab));
    te::Object* transform =
        te::Resources::Load(osk::NewString("prefabs/mech"), te::TypeObjectFromHandle(te::Transform::GetClass()));
    Print(std::string("ResourceReader prefab transform: ") +
          (te::ConditionalCast<te::Transform>(transform) != nullptr ? NameOf(transform) : "none"));
    Tally* tally = te::ScriptableObject::CreateInstance<Tally>();
    Print("ResourceReader made a tally: " + std::string(te::Object::op_Equality(tally, nullptr) ? "no" : "yes"));
}

void DefineResourceReader(osk::Image& image)
{
    const osk::Type* voidType = osk::ByVal(osk::Corlib().voidClass);
    osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "ResourceReader", sizeof(te::ScriptBehaviour))
        .Parent(te::ScriptBehaviour::GetClass())
        .Method("Start", &osk::InstanceInvoker<&Start>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
        .Done();
    Tally::s_Class =
        osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "Tally", sizeof(Tally))
            .Parent(te::ScriptableObject::GetClass())
            .Method(".ctor", &osk::InstanceInvoker<&TallyCtor>::Invoke, voidType, {})
            .Method("Awake", &osk::InstanceInvoker<&TallyAwake>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Done();
}
// After the image's first part, which makes sure the core module is defined.
osk::ImageRegistration s_ResourceReaderPart(kPlayerTestScriptsImage, &DefineResourceReader, 100);
} // namespace
} // namespace PlayerTests
