#include "Runtime/SceneManager/SceneManager.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;

void CreateSceneManager(void*)
{
    if (s_SceneManager == nullptr)
        s_SceneManager = TEVRA_NEW(RuntimeSceneManager, kMemSceneManager)(kMemSceneManager);
}

void DestroySceneManager(void*)
{
    TEVRA_DELETE(s_SceneManager, kMemSceneManager);
    s_SceneManager = nullptr;
}

StaticCallbackNode s_SceneManagerNode(&CreateSceneManager, &DestroySceneManager, kStaticCallbackOrderDefault);
} // namespace

RuntimeSceneManager& GetSceneManager()
{
    if (s_SceneManager == nullptr)
        CreateSceneManager(nullptr);
    return *s_SceneManager;
}

RuntimeSceneManager* GetSceneManagerPtr()
{
    return s_SceneManager;
}

RuntimeSceneManager::RuntimeSceneManager(MemLabelId label)
    : m_Label(label), m_Scenes(kMemDynamicArray), m_ActiveScene(nullptr), m_IntegratingScenes(kMemDynamicArray)
{
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    while (!m_Scenes.empty())
        DestroyScene(m_Scenes.back());
}

TevraScene* RuntimeSceneManager::CreateEmptyScene(const char* name)
{
    TevraScene* scene = TEVRA_NEW(TevraScene, m_Label)(m_Label, AllocateRuntimeInstanceID(), name);
    scene->SetState(TevraScene::kLoaded);
    m_Scenes.push_back(scene);
    return scene;
}

void RuntimeSceneManager::DestroyScene(TevraScene* scene)
{
    if (scene == nullptr)
        return;
    auto it = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (it == m_Scenes.end())
        return;
    m_Scenes.erase(it);
    m_IntegratingScenes.erase(std::remove(m_IntegratingScenes.begin(), m_IntegratingScenes.end(), scene),
                              m_IntegratingScenes.end());
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    TEVRA_DELETE(scene, scene->GetMemoryLabel());
}

TevraScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (TevraScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

TevraScene* RuntimeSceneManager::GetLastLoadedScene() const
{
    for (size_t i = m_Scenes.size(); i > 0; --i)
    {
        if (m_Scenes[i - 1]->GetState() != TevraScene::kNotLoaded)
            return m_Scenes[i - 1];
    }
    return nullptr;
}

bool RuntimeSceneManager::SetActiveScene(TevraScene* scene)
{
    if (scene == nullptr || scene == m_ActiveScene || scene->GetState() != TevraScene::kLoaded ||
        GetSceneByHandle(scene->GetHandle()) != scene)
        return false;
    m_ActiveScene = scene;
    return true;
}

TevraScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

TevraScene* RuntimeSceneManager::GetSceneForNewRoots() const
{
    if (!m_IntegratingScenes.empty())
        return m_IntegratingScenes.back();
    return m_ActiveScene;
}

void RuntimeSceneManager::PushIntegratingScene(TevraScene* scene)
{
    if (scene != nullptr)
        m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::PopIntegratingScene()
{
    if (!m_IntegratingScenes.empty())
        m_IntegratingScenes.pop_back();
}

void RuntimeSceneManager::RegisterSceneChangedCallback(SceneChangedCallback* callback, void* userData)
{
    m_SceneChanged.Register(callback, userData);
}

void RuntimeSceneManager::UnregisterSceneChangedCallback(SceneChangedCallback* callback, void* userData)
{
    m_SceneChanged.Unregister(callback, userData);
}

void RuntimeSceneManager::InvokeSceneChanged(GameObject* gameObject, TevraScene* newScene, TevraScene* oldScene)
{
    m_SceneChanged.Invoke(gameObject, newScene, oldScene);
}
