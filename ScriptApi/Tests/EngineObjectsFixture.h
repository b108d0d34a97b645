#pragma once
// The script classes against real engine objects: a scripting manager loaded on the engine's own
// core module (context slot 5) for the length of a test, game objects made by the engine, and
// their script wrappers as the engine hands them to script code.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GameCode/Behaviour.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

class GameObject;
class ManagedCodeManager;
class ScriptMapper;
class Shader;
class TagManager;

// A plain engine behaviour (no script class of its own: script code sees it as a Behaviour).
class ScriptApiProbe : public Behaviour
{
    DECLARE_OBJECT_CLASS(ScriptApiProbe, Behaviour)
    ScriptApiProbe(MemLabelId label, ObjectCreationMode mode);
    ~ScriptApiProbe() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class EngineObjectsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Module assemblies a fixture loads besides the first assembly and the core module.
    virtual std::vector<const char*> ModuleAssemblies() const { return {}; }

    // A new active game object with a Transform; destroyed after the test when still alive.
    ::GameObject* MakeGameObject(const char* name);
    ScriptApiProbe* AddProbe(::GameObject& gameObject);

    // The script object of an engine object, as the engine gives it to script code.
    template <class T>
    static T* Wrap(::Object* object)
    {
        return static_cast<T*>(WrapObject(object));
    }
    static osk::Object* WrapObject(::Object* object);

    std::vector<int32_t> m_Created;
    ManagedCodeManager* m_Manager = nullptr;
    // The tags' names ("Untagged", "Player", ...), when no other test left a tag manager.
    TagManager* m_Tags = nullptr;
    // A script mapper listing a "Standard" shader, as the bundle's does, so that renderers'
    // default materials keep colours and textures; when no other test left a mapper.
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Standard = nullptr;
};
