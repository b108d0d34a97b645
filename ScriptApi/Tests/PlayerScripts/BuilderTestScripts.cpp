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
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
struct Spawned : TevraEngine::ScriptBehaviour
{
    static osk::Class* GetClass();
};
OSK_SCRIPT_CLASS(Spawned);

struct Builder : TevraEngine::ScriptBehaviour
{
};
OSK_SCRIPT_CLASS(Builder);

namespace
{
osk::Class* s_SpawnedClass = nullptr;

void Print(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void PrintFromSpawned(Spawned* self, const char* message)
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(self);
    const std::string name =
        gameObject != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(gameObject)) : std::string("(none)");
    Print((name + " Spawned " + message).c_str());
}

void SpawnedAwake(Spawned* self)
{
    PrintFromSpawned(self, "Awake");
}
void SpawnedStart(Spawned* self)
{
    PrintFromSpawned(self, "Start");
}

void BuilderStart(Builder* self)
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(self);
    if (TevraEngine::GameObject::AddComponent<Spawned>(gameObject) != nullptr)
        Print("Builder added a Spawned");
    if (TevraEngine::GameObject::AddComponent<Spawned>(gameObject) != nullptr)
        Print("Builder added a second Spawned");
    osk::Object* plain = TevraEngine::TypeObjectFromHandle(TevraEngine::ScriptBehaviour::GetClass());
    if (TevraEngine::GameObject::AddComponent(gameObject, plain) == nullptr)
        Print("Builder was refused the plain ScriptBehaviour");
}

void DefineBuilderTestScripts(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    osk::Class* scriptBehaviour = TevraEngine::ScriptBehaviour::GetClass();
    const osk::Type* voidType = osk::ByVal(osk::Corlib().voidClass);
    s_SpawnedClass =
        osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "Spawned", sizeof(Spawned))
            .Parent(scriptBehaviour)
            .Method("Awake", &osk::InstanceInvoker<&SpawnedAwake>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("Start", &osk::InstanceInvoker<&SpawnedStart>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Done();
    osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "Builder", sizeof(Builder))
        .Parent(scriptBehaviour)
        .Method("Start", &osk::InstanceInvoker<&BuilderStart>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
        .Done();
}
osk::ImageRegistration s_BuilderTestScripts(kPlayerTestScriptsImage, &DefineBuilderTestScripts, 100);
} // namespace

osk::Class* Spawned::GetClass()
{
    return s_SpawnedClass;
}
} // namespace PlayerTests
