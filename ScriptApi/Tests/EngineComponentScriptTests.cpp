// The rendering, effect, wind, animation and audio components are made and destroyed from script code
// like any engine component: added to a game object by their script class, found again by it,
// and gone (equal to null) once destroyed.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/AnimationModule/AnimationModuleImage.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/WindZone.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace
{
namespace te = TevraEngine;

// Adds three script modules to the base fixture. Camera, MeshFilter, the renderers and WindZone
// come from the core module, while Animation, AudioSource and ParticleSystem each belong to a
// module named below.
class EngineComponentScriptTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override
    {
        return {te::kAnimationModuleImageName, te::kAudioModuleImageName, te::kParticleSystemModuleImageName};
    }
};

// Hides the component's type behind two callables, so that unrelated script classes fit in one
// array and run through one loop.
struct ComponentCase
{
    const char* nativeName;
    std::function<te::Component*(te::GameObject*)> add;
    std::function<te::Component*(te::GameObject*)> get;
};

// Instantiates both callables for T. The name is compared with the engine object's class name, so
// it has to be the engine's spelling and not merely a label.
template <class T>
ComponentCase CaseOf(const char* nativeName)
{
    return {nativeName, [](te::GameObject* g) -> te::Component* { return te::GameObject::AddComponent<T>(g); },
            [](te::GameObject* g) -> te::Component* { return te::GameObject::GetComponent<T>(g); }};
}

TEST_F(EngineComponentScriptTest, ComponentsAreAddedFoundAndDestroyedByTheirScriptClass)
{
    const ComponentCase cases[] = {
        CaseOf<te::Camera>("Camera"),
        CaseOf<te::MeshFilter>("MeshFilter"),
        CaseOf<te::MeshRenderer>("MeshRenderer"),
        CaseOf<te::LineRenderer>("LineRenderer"),
        CaseOf<te::TrailRenderer>("TrailRenderer"),
        CaseOf<te::Animation>("Animation"),
        CaseOf<te::AudioSource>("AudioSource"),
        CaseOf<te::ParticleSystem>("ParticleSystem"),
        CaseOf<te::WindZone>("WindZone"),
    };
    for (const ComponentCase& c : cases)
    {
        te::GameObject* gameObject = Wrap<te::GameObject>(MakeGameObject(c.nativeName));
        te::Component* added = c.add(gameObject);
        // Collects while the new component is held just by a local, so the lookup further down
        // also shows that the same wrapper object is still in use afterwards.
        osk::Collect();
        ASSERT_NE(added, nullptr) << c.nativeName;
        // m_CachedPtr keeps the engine object's address as an integer; ::Object is the engine's
        // class, te::Object the script one.
        const ::Object* native = reinterpret_cast<const ::Object*>(added->m_CachedPtr);
        ASSERT_NE(native, nullptr) << c.nativeName;
        EXPECT_EQ(std::string(native->GetClassName()), c.nativeName);
        EXPECT_EQ(c.get(gameObject), added) << c.nativeName;

        te::Object::DestroyImmediate(added);
        // The wrapper itself outlives the engine object, so a plain pointer comparison would still
        // see a non-null value. The script equality operator is what reports it as null.
        EXPECT_TRUE(te::Object::op_Equality(added, nullptr)) << c.nativeName;
        EXPECT_EQ(c.get(gameObject), nullptr) << c.nativeName;
    }
}
} // namespace
