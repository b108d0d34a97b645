// Test behaviours of "PlayerTestScripts.dll" that add components from script code in the player:
//
//   PlayerTests.Builder  in its Start adds two PlayerTests.Spawned to its game object by script
//                        type (a class the bundle has no script asset for), then asks for the
//                        plain ScriptBehaviour, printing "Builder added a Spawned", "Builder
//                        added a second Spawned" and "Builder was refused the plain
//                        ScriptBehaviour" as each goes as expected.
//   PlayerTests.Spawned  prints "<game object> Spawned Awake" and "<game object> Spawned Start".
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
struct Spawned : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void Print(const char* message);
    void Awake() { Print("Awake"); }
    void Start() { Print("Start"); }
};

struct Builder : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void Start();
};

namespace
{
void PrintLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
} // namespace

void Spawned::Print(const char* message)
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(this);
    const std::string name =
        gameObject != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(gameObject)) : std::string("(none)");
    PrintLine(name + " Spawned " + message);
}

void Builder::Start()
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(this);
    if (TevraEngine::GameObject::AddComponent<Spawned>(gameObject) != nullptr)
        PrintLine("Builder added a Spawned");
    if (TevraEngine::GameObject::AddComponent<Spawned>(gameObject) != nullptr)
        PrintLine("Builder added a second Spawned");
    osk::Object* plain = TevraEngine::TypeObjectFromHandle(TevraEngine::ScriptBehaviour::GetClass());
    if (TevraEngine::GameObject::AddComponent(gameObject, plain) == nullptr)
        PrintLine("Builder was refused the plain ScriptBehaviour");
}

OSK_DEFINE_CLASS(Spawned, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Start);
}

OSK_DEFINE_CLASS(Builder, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_MESSAGE(Start);
}
} // namespace PlayerTests
