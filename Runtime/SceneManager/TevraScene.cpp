#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"

TevraScene::TevraScene(MemLabelId label, int32_t handle, const char* name)
    : m_Label(label),
      m_Handle(handle),
      m_Name(name != nullptr ? name : "", kMemString),
      m_State(kNotLoaded),
      m_CullingMask(~uint64_t(0))
{
}

TevraScene::~TevraScene()
{
    DetachAllRoots();
}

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

size_t TevraScene::GetRootCount() const
{
    return m_Roots.size_slow();
}

void TevraScene::OnRootMovedBetweenScenes(GameObject& gameObject, TevraScene* newScene, TevraScene* oldScene)
{
    NotifyGameObjectSceneChanged(gameObject, newScene, oldScene);
}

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
