// A script on a particle system's game object hears "OnParticleCollision" with the object its
// particles hit, and the hit object's script hears it with the system's, while the collision
// module sends collision messages; with the messages off neither hears anything.
#include <string>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemModuleImage.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"

namespace coroutinetests
{
// CoroutineTests.ParticleHitLog: logs "<own name> hit by <other's name>" for each message.
struct ParticleHitLog : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void OnParticleCollision(TevraEngine::GameObject* other);
};

void ParticleHitLog::OnParticleCollision(TevraEngine::GameObject* other)
{
    const std::string own = osk::ToUtf8(TevraEngine::Object::get_name(TevraEngine::Component::get_gameObject(this)));
    const std::string name = other != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(other)) : "nothing";
    Log().push_back(own + " hit by " + name);
}

OSK_DEFINE_CLASS(ParticleHitLog, TevraEngine::kCoreModuleImageName, kNamespace)
{
    OSK_METHOD(OnParticleCollision);
}
} // namespace coroutinetests

namespace
{
namespace te = TevraEngine;

class ParticleCollisionScriptTest : public CoroutineSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kParticleSystemModuleImageName}; }
    void SetUp() override
    {
        CoroutineSceneTest::SetUp();
        RegisterParticleSystemBindings();
        InitializeParticlesModule();
    }
};

TEST_F(ParticleCollisionScriptTest, ScriptsHearOnParticleCollisionWhileTheModuleSendsMessages)
{
    ::GameObject& rain = *MakeGameObject("Rain");
    auto& system = *static_cast<::ParticleSystem*>(AddComponent(rain, "ParticleSystem"));
    system.SetPlayOnAwake(false);
    ::GameObject& wall = *MakeGameObject("Wall");
    AddRunner(rain, "ParticleHitLog");
    AddRunner(wall, "ParticleHitLog");
    CollisionModule& collision = system.GetModules().collision;
    collision.enabled = true;
    collision.type = kParticleCollisionWorld;
    for (const bool messages : {true, false})
    {
        collision.collisionMessages = messages;
        TakeLog();
        // What an update leaves: one particle's contact with the wall's collider (any component
        // of the wall stands for it here).
        ParticleCollisionEvent event{};
        event.componentInstanceID = wall.QueryComponent<::Transform>()->GetInstanceID();
        system.GetParticleBuffer().collisionEvents.push_back(event);
        system.FinishUpdate();
        system.GetParticleBuffer().collisionEvents.clear();
        const std::vector<std::string> expected =
            messages ? std::vector<std::string>{"Rain hit by Wall", "Wall hit by Rain"} : std::vector<std::string>{};
        EXPECT_EQ(TakeLog(), expected) << messages;
    }
}
} // namespace
