// PlayerTests.ResourceReader and PlayerTests.Tally: resources loaded by path and type from a
// behaviour of a running scene, and a scriptable object made at run time.
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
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
    OSK_CLASS(te::ScriptableObject);
    // Static with an explicit self, which is why it is registered below as ".ctor" with the
    // receiver first. It only passes the instance on to the base constructor.
    static void Ctor(Tally* self) { te::ScriptableObject::Ctor(self); }
    void Awake();
};

struct ResourceReader : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);
    void Start();
};

namespace
{
void PrintLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Tests for null through the engine's own equality operator, and asks for the name only when that
// operator says the object is not null.
std::string NameOf(te::Object* object)
{
    return te::Object::op_Equality(object, nullptr) ? std::string("null") : osk::ToUtf8(te::Object::get_name(object));
}

} // namespace

void Tally::Awake()
{
    PrintLine("Tally Awake");
}

void ResourceReader::Start()
{
    // Spelt with a backslash and capitals, where the wrong-type load below writes
    // "texts/greeting", so this line shows how Load treats separators and letter case.
    te::Object* text =
        te::Resources::Load(osk::NewString("Texts\\Greeting"), te::TypeObjectFromHandle(te::TextAsset::GetClass()));
    PrintLine("ResourceReader text: " + (te::Object::op_Equality(text, nullptr)
                                         ? std::string("null")
                                         : osk::ToUtf8(te::TextAsset::get_text(te::StrictCast<te::TextAsset>(text)))));
    // Uses the overload without a type, so a "null" here can't come from a type mismatch.
    PrintLine("ResourceReader missing: " + NameOf(te::Resources::Load(osk::NewString("texts/missing"))));
    // Asks for a GameObject at the path that was read as a TextAsset above; the line prints "null"
    // if the type filter rejects it.
    PrintLine("ResourceReader wrong type: " +
          NameOf(te::Resources::Load(osk::NewString("texts/greeting"),
                                     te::TypeObjectFromHandle(te::GameObject::GetClass()))));
    te::Object* prefab =
        te::Resources::Load(osk::NewString("PREFABS/Mech"), te::TypeObjectFromHandle(te::GameObject::GetClass()));
    PrintLine("ResourceReader prefab: " + NameOf(prefab));
    // Loads the prefab path again, in other letter case, but asks for a component type instead of
    // the GameObject.
    te::Object* transform =
        te::Resources::Load(osk::NewString("prefabs/mech"), te::TypeObjectFromHandle(te::Transform::GetClass()));
    // The cast yields null both for a failed load and for an object that is not a Transform, so
    // either prints "none" and NameOf runs only on a real Transform.
    PrintLine(std::string("ResourceReader prefab transform: ") +
          (te::ConditionalCast<te::Transform>(transform) != nullptr ? NameOf(transform) : "none"));
    // The line "Tally Awake" comes from the new object itself. This method reports only whether
    // creation returned an object.
    Tally* tally = te::ScriptableObject::CreateInstance<Tally>();
    PrintLine("ResourceReader made a tally: " + std::string(te::Object::op_Equality(tally, nullptr) ? "no" : "yes"));
}

OSK_DEFINE_CLASS(ResourceReader, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_MESSAGE(Start);
}

OSK_DEFINE_CLASS(Tally, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_MESSAGE(Awake);
}
} // namespace PlayerTests
