#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The last path component without its extension: "Assets/Scenes/Arena.scene" -> "Arena".
core::string SceneNameFromPath(const core::string& path)
{
    const char* text = path.c_str();
    const size_t length = path.size();
    size_t start = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] == '/')
            start = i + 1;
    }
    size_t end = length;
    for (size_t i = length; i > start; --i)
    {
        if (text[i - 1] == '.')
        {
            end = i - 1;
            break;
        }
    }
    return core::string(text + start, end - start, kMemString);
}
} // namespace

TevraScene* TevraScene::Create(MemLabelId label, const core::string& path, const core::string& sharedAssetsName,
                               const GUID& guid, int32_t buildIndex)
{
    return TEVRA_NEW(TevraScene, label)(label, AllocateRuntimeInstanceID(), path, sharedAssetsName, guid, buildIndex);
}

TevraScene::TevraScene(MemLabelId label, int32_t handle, const core::string& path, const core::string& sharedAssetsName,
                       const GUID& guid, int32_t buildIndex)
    : m_Label(label),
      m_ReferenceCount(1),
      m_Handle(handle),
      m_Path(path.c_str(), kMemString),
      m_Name(SceneNameFromPath(path)),
      m_SharedAssetsName(sharedAssetsName.c_str(), kMemString),
      m_GUID(guid),
      m_BuildIndex(buildIndex),
      m_State(kNotLoaded),
      m_LevelManagers{0, 0, 0, 0},
      m_PhysicsSceneHandle(0),
      m_Physics2DSceneHandle(0),
      m_SceneObjects(kMemDynamicArray),
      m_CullingMask(~uint64_t(0))
{
}

TevraScene::~TevraScene()
{
    DestroyPhysicsScenes();
    // A record never leaves roots pointing at freed memory.
    DetachAllRoots();
}

void TevraScene::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
}

void TevraScene::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const MemLabelId label = m_Label;
    void* memory = this;
    this->~TevraScene();
    FreeWithLabel(memory, label);
}

// --- Per-scene managers ---

Object* TevraScene::GetLevelManager(int slot) const
{
    const int index = slot - kFirstLevelManagerSlot;
    if (index < 0 || index >= kLevelManagerCount || m_LevelManagers[index] == 0)
        return nullptr;
    return Object::IDToPointer(m_LevelManagers[index]);
}

void TevraScene::RegisterLevelManagers(AwakeFromLoadQueue& queue)
{
    const ManagerContext& context = GetManagerContext();
    for (int i = 0; i < kLevelManagerCount; ++i)
        m_LevelManagers[i] = 0;

    const size_t count = queue.GetBucketSize(AwakeFromLoadQueue::kManagerBucket);
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        const TypeRecord* type = context.m_ManagerTypes[kFirstLevelManagerSlot + i];
        if (type == nullptr)
            continue;
        for (size_t j = 0; j < count; ++j)
        {
            const AwakeFromLoadQueue::Item& item = queue.GetItem(AwakeFromLoadQueue::kManagerBucket, j);
            if (item.type != type)
                continue;
            if (m_LevelManagers[i] != 0 && Object::IDToPointer(m_LevelManagers[i]) != nullptr)
            {
                TEVRA_LOG_ERROR("Multiple managers are loaded of type: %s", type->className);
                continue;
            }
            Object* object = Object::IDToPointer(item.instanceID);
            m_LevelManagers[i] = object != nullptr && object->Is<LevelGameManager>() ? item.instanceID : 0;
        }
    }

    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        const TypeRecord* type = context.m_ManagerTypes[kFirstLevelManagerSlot + i];
        if (type == nullptr || (m_LevelManagers[i] != 0 && Object::IDToPointer(m_LevelManagers[i]) != nullptr))
            continue;
        Object* manager =
            Object::CreateByType(TypeOf<LevelGameManager>(), type, 0, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
        {
            m_LevelManagers[i] = 0;
            continue;
        }
        manager->Reset();
        manager->AwakeFromLoad(kAwakeFromLoadDefault);
        manager->SetName(type->className);
        m_LevelManagers[i] = manager->GetInstanceID();
    }
}

void TevraScene::InstallLevelManagers()
{
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        if (Object* manager = GetLevelManager(kFirstLevelManagerSlot + i))
            SetManagerInContext(kFirstLevelManagerSlot + i, manager);
    }
}

void TevraScene::DestroyLevelManagers()
{
    for (int i = 0; i < kLevelManagerCount; ++i)
    {
        Object* manager = m_LevelManagers[i] != 0 ? Object::IDToPointer(m_LevelManagers[i]) : nullptr;
        if (manager != nullptr)
            DestroyObjectChecked(manager);
        m_LevelManagers[i] = 0;
    }
}

// --- Roots ---

void TevraScene::AddRootTransform(Transform& transform)
{
    FAIL_IF(transform.IsInSceneRootList(), "Transform '%s' is already listed as a scene root", transform.GetName());
    m_Roots.push_back(transform.GetSceneRootNode());
    transform.SetSceneInternal(this);
}

void TevraScene::RemoveRootTransform(Transform& transform)
{
    if (transform.GetScene() != this || !transform.IsInSceneRootList())
        return;
    transform.GetSceneRootNode().RemoveFromList();
    transform.SetSceneInternal(nullptr);
}

void TevraScene::DetachAllRoots()
{
    while (!m_Roots.empty())
    {
        Transform* root = m_Roots.begin()->GetData();
        root->GetSceneRootNode().RemoveFromList();
        root->SetSceneInternal(nullptr);
    }
}

void TevraScene::MoveAllRootsTo(TevraScene& destination)
{
    if (&destination == this)
        return;
    for (ListNode<Transform>& node : m_Roots)
        node.GetData()->SetSceneInternal(&destination);
    destination.m_Roots.append(m_Roots);
}

size_t TevraScene::GetRootCount() const
{
    return m_Roots.size_slow();
}

bool TevraScene::IsRootOfThisScene(const Transform& transform) const
{
    return transform.GetScene() == this && transform.IsInSceneRootList();
}

void TevraScene::OnRootMovedBetweenScenes(GameObject& gameObject, TevraScene* newScene, TevraScene* oldScene)
{
    if (newScene == oldScene)
        return;
    NotifyGameObjectSceneChanged(gameObject, newScene, oldScene);
    const bool physicsSceneChanges =
        newScene == nullptr ||
        (oldScene != nullptr && (oldScene->m_PhysicsSceneHandle != newScene->m_PhysicsSceneHandle ||
                                 oldScene->m_Physics2DSceneHandle != newScene->m_Physics2DSceneHandle));
    if (gameObject.IsActive() && physicsSceneChanges)
    {
        gameObject.Deactivate();
        gameObject.Activate();
    }
}

// --- Other objects ---

void TevraScene::DestroySceneObjects()
{
    for (int32_t instanceID : m_SceneObjects)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroySingleObject(object);
    }
    m_SceneObjects.clear();
}

// --- Physics scenes ---

void TevraScene::CreatePhysicsScenes(int32_t localPhysicsMode)
{
    if ((localPhysicsMode & 1) != 0)
    {
        if (IPhysics2D* physics2D = GetPhysics2DInterface())
            m_Physics2DSceneHandle = physics2D->CreatePhysicsScene();
    }
    if ((localPhysicsMode & 2) != 0)
    {
        if (IPhysics* physics = GetPhysicsInterface())
            m_PhysicsSceneHandle = physics->CreatePhysicsScene();
    }
}

void TevraScene::DestroyPhysicsScenes()
{
    IPhysics* physics = GetPhysicsInterface();
    // Handle 0: no scene of its own was ever made, so there is nothing of ours to destroy.
    if (physics != nullptr && m_PhysicsSceneHandle != -1 && m_PhysicsSceneHandle != 0 &&
        m_PhysicsSceneHandle != physics->GetDefaultPhysicsSceneHandle())
        physics->ReleasePhysicsScene(m_PhysicsSceneHandle);
    IPhysics2D* physics2D = GetPhysics2DInterface();
    if (physics2D != nullptr && m_Physics2DSceneHandle != -1 && m_Physics2DSceneHandle != 0 &&
        m_Physics2DSceneHandle != physics2D->GetDefaultPhysicsSceneHandle())
        physics2D->DestroyPhysicsScene(m_Physics2DSceneHandle);
    m_PhysicsSceneHandle = -1;
    m_Physics2DSceneHandle = -1;
}

// --- What the transform hierarchy calls ---

void AddToSceneRoots(Transform& transform, TevraScene& scene)
{
    RemoveFromSceneRoots(transform);
    scene.AddRootTransform(transform);
}

void RemoveFromSceneRoots(Transform& transform)
{
    if (TevraScene* scene = transform.GetScene())
        scene->RemoveRootTransform(transform);
    else
        transform.GetSceneRootNode().RemoveFromList();
    transform.SetSceneInternal(nullptr);
}

TevraScene* FindSceneOfRoot(const Transform& transform)
{
    const Transform* root = transform.GetRoot();
    if (root == nullptr || !root->IsInSceneRootList())
        return nullptr;
    return root->GetScene();
}

void NotifyGameObjectSceneChanged(GameObject& gameObject, TevraScene* newScene, TevraScene* oldScene)
{
    if (newScene == oldScene)
        return;
    if (RuntimeSceneManager* manager = GetSceneManagerPtr())
        manager->InvokeSceneChanged(&gameObject, newScene, oldScene);
}
