/*
 * Sets up and tears down the engine state the script API tests need, and registers the probe
 * behaviour with the object system. SetUp fills the tag manager and script mapper slots only when
 * they are empty, and TearDown empties only those it filled, going by the non-null member
 * pointers. Game objects made through the fixture are remembered by instance ID, so cleanup copes
 * with objects a test has already destroyed.
 */
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "Runtime/Testing/ListedTestShader.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

ScriptApiProbe::ScriptApiProbe(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
ScriptApiProbe::~ScriptApiProbe() = default;

template <class TransferFunction>
void ScriptApiProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(ScriptApiProbe, 940601, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ScriptApiProbe)

void EngineObjectsTest::SetUp()
{
    StartObjectModelForTests();
    // As the player's data lists them: the first assembly (which also finds the modules' classes)
    // and the core module.
    dynamic_array<core::string> names(kMemTempAlloc);
    // Runs parallel to names: each name pushed needs one type pushed at the same index.
    dynamic_array<int32_t> types(kMemTempAlloc);
    names.push_back(core::string("TevraEngine.dll"));
    types.push_back(2);
    names.push_back(core::string("TevraEngine.CoreModule.dll"));
    types.push_back(2);
    for (const char* assembly : ModuleAssemblies())
    {
        names.push_back(core::string(assembly));
        types.push_back(0);
    }
    m_Manager = CreateObjectFromCode<ManagedCodeManager>();
    m_Manager->SetAssemblies(names, types);
    m_Manager->AwakeFromLoad(kAwakeFromLoadFromFile);
    if (GetManagerFromContext(ManagerContext::kTagManager) == nullptr)
    {
        m_Tags = CreateObjectFromCode<TagManager>();
        SetManagerInContext(ManagerContext::kTagManager, m_Tags);
    }
    if (GetManagerFromContext(ManagerContext::kScriptMapper) == nullptr)
    {
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        // Made only together with the mapper, so TearDown releases it in the mapper's branch.
        m_Standard = MakeListedTestShader(*m_Mapper, "Standard", true);
    }
}

void EngineObjectsTest::TearDown()
{
    for (int32_t id : m_Created)
    {
        // A test may have destroyed the object itself; its ID then yields null and is skipped,
        // where a stored pointer would dangle.
        if (::Object* object = ::Object::IDToPointer(id))
            DestroyObjectHighLevel(object);
    }
    m_Created.clear();
    // Runs after the engine objects are gone but while the scripting manager still exists.
    osk::Collect();
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
    if (m_Tags != nullptr)
    {
        // The slot is emptied first so that the context never points at a destroyed manager.
        SetManagerInContext(ManagerContext::kTagManager, nullptr);
        DestroySingleObject(m_Tags);
        m_Tags = nullptr;
    }
    if (m_Mapper != nullptr)
    {
        SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
        m_Mapper = nullptr;
        DestroySingleObject(m_Standard);
        m_Standard = nullptr;
    }
}

::GameObject* EngineObjectsTest::MakeGameObject(const char* name)
{
    ::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
    m_Created.push_back(gameObject->GetInstanceID());
    return gameObject;
}

ScriptApiProbe* EngineObjectsTest::AddProbe(::GameObject& gameObject)
{
    // The ID is not recorded, since the probe goes with its game object.
    return static_cast<ScriptApiProbe*>(AddComponent(gameObject, "ScriptApiProbe"));
}

osk::Object* EngineObjectsTest::WrapObject(::Object* object)
{
    return Scripting::GetOrCreateScriptingWrapper(object).Get();
}
