/*
 * Sets up and cleans up the state that script cache tests share: an attribute manager, empty
 * caches and the script assets a test makes. SetUp must run the base class first, and TearDown
 * undoes the steps in reverse, so the scripts go before the managers. An attribute manager that
 * already existed is left in place.
 */
#include "Runtime/Managed/Tests/ScriptCacheFixture.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

void ScriptCacheTest::SetUp()
{
    LoadedManagerTest::SetUp();
    if (GetManagedAttributeManager() == nullptr)
    {
        ManagedAttributeManager::Create();
        m_OwnsAttributeManager = true;
    }
    // Answers cached by earlier tests would hide the scans these tests count.
    GlobalCallbacks::Get().beforeDomainUnload.Invoke();
}

void ScriptCacheTest::TearDown()
{
    for (int32_t id : m_Scripts)
        DestroySingleObject(Object::IDToPointer(id));
    m_Scripts.clear();
    if (m_OwnsAttributeManager)
        ManagedAttributeManager::Destroy();
    m_OwnsAttributeManager = false;
    LoadedManagerTest::TearDown();
}

ScriptAsset& ScriptCacheTest::Script(const char* className, int32_t executionOrder)
{
    ScriptingClassPtr klass = cachetests::TestClass(className);
    ScriptAsset* script = CreateObjectFromCode<ScriptAsset>();
    // A class name that is not found still gives an asset; it then names kImage as its assembly.
    script->Init(core::string(), core::string(className), core::string(cachetests::kNamespace),
                 core::string(klass != nullptr ? Scripting::GetClassAssemblyName(klass) : cachetests::kImage));
    script->SetExecutionOrder(executionOrder);
    script->AwakeFromLoad(kAwakeFromLoadFromFile);
    m_Scripts.push_back(script->GetInstanceID());
    return *script;
}
