// The navigation manager's agents: their registry, their placement after loads, and the frame
// that brings them and their transforms into agreement with the crowd.
#include <algorithm>
#include <numeric>
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMeshManager/AgentTransformBatches.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Obstacles/NavMeshObstacle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
struct AgentWriteBack
{
    const dynamic_array<NavMeshAgent*>* agents;
    const dynamic_array<TransformAccess>* accesses;
    const dynamic_array<int32_t>* batchEnds;
    dynamic_array<uint8_t>* results;
    float deltaTime;
};

// One job: the agents of one batch, whose hierarchies no other batch touches.
void WriteBackBatch(void* userData, unsigned int batch)
{
    AgentWriteBack& work = *static_cast<AgentWriteBack*>(userData);
    const int32_t begin = batch == 0 ? 0 : (*work.batchEnds)[batch - 1];
    const int32_t end = (*work.batchEnds)[batch];
    for (int32_t i = begin; i < end; ++i)
    {
        const TransformAccess& access = (*work.accesses)[size_t(i)];
        (*work.results)[size_t(i)] =
            (*work.agents)[size_t(i)]->UpdateTransform(*access.hierarchy, static_cast<int32_t>(access.index),
                                                       work.deltaTime)
                ? 1
                : 0;
    }
}

NavMeshAgent* AgentOf(const TransformAccess& access)
{
    Transform* transform = access.hierarchy->transforms[access.index];
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return nullptr;
    return transform->GetGameObject().QueryComponent<NavMeshAgent>();
}
} // namespace

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int32_t& index)
{
    index = static_cast<int32_t>(m_Agents.size());
    m_Agents.push_back(&agent);
    // An agent steering round an obstacle that it carries itself fights its own carved hole.
    GameObject* gameObject = agent.GetGameObjectPtr();
    const NavMeshObstacle* obstacle = gameObject != nullptr ? gameObject->QueryComponent<NavMeshObstacle>() : nullptr;
    if (obstacle != nullptr && obstacle->GetManagerIndex() != -1)
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, gameObject->GetInstanceID(),
                                "NavMeshAgent and NavMeshObstacle components are active at the same time. This can "
                                "lead to errorneous behavior.");
}

void NavMeshManager::UnregisterAgent(int32_t& index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Agents.size())
        return;
    NavMeshAgent* last = m_Agents.back();
    m_Agents[static_cast<size_t>(index)] = last;
    last->ManagerIndex() = index;
    m_Agents.pop_back();
    index = -1;
}


void NavMeshManager::UpdateAgents(float deltaTime)
{
    if (deltaTime == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
        return;
    SyncAgentTransforms();
    m_Crowd->Update(deltaTime);
    UpdateAgentTransforms(deltaTime);
}

void NavMeshManager::SyncAgentTransforms()
{
    // Transforms that game code moved or rescaled since the last frame go into the crowd.
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    if (NavMeshAgent::GetMoveInterest() >= 0)
    {
        dispatch.GetChangedTransforms(NavMeshAgent::GetMoveInterest(), changed);
        for (const TransformAccess& access : changed)
            if (NavMeshAgent* agent = AgentOf(access); agent != nullptr && agent->IsPlaced())
                agent->SyncPosition(0);
    }
    if (NavMeshAgent::GetScaleInterest() >= 0)
    {
        dispatch.GetChangedTransforms(NavMeshAgent::GetScaleInterest(), changed);
        for (const TransformAccess& access : changed)
            if (NavMeshAgent* agent = AgentOf(access); agent != nullptr && agent->IsPlaced())
                agent->SyncScale();
    }
}

void NavMeshManager::UpdateAgentTransforms(float deltaTime)
{
    const size_t count = m_Agents.size();
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    dynamic_array<int32_t> order(kMemTempAlloc);
    accesses.resize_uninitialized(count);
    order.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = m_Agents[i]->QueryTransform();
        accesses[i] = transform != nullptr ? transform->GetTransformAccess() : TransformAccess::Null();
        order[i] = static_cast<int32_t>(i);
    }
    // In (hierarchy, slot) order, so that each hierarchy's agents are neighbours; the hierarchies
    // in the order they were made, so that the change queue below gets them in an order that
    // repeats from run to run.
    TransformAccess::SortIndices(order, accesses);
    dynamic_array<NavMeshAgent*> agents(kMemTempAlloc);
    dynamic_array<TransformAccess> sorted(kMemTempAlloc);
    dynamic_array<const TransformHierarchy*> hierarchies(kMemTempAlloc);
    for (int32_t index : order)
    {
        if (accesses[size_t(index)].hierarchy == nullptr)
            continue;
        agents.push_back(m_Agents[size_t(index)]);
        sorted.push_back(accesses[size_t(index)]);
        hierarchies.push_back(accesses[size_t(index)].hierarchy);
    }
    dynamic_array<int32_t> batchEnds(kMemTempAlloc);
    SplitAgentTransformBatches(hierarchies.data(), static_cast<int32_t>(hierarchies.size()), batchEnds);
    dynamic_array<uint8_t> results(kMemTempAlloc);
    results.resize_initialized(agents.size(), uint8_t(0));

    AgentWriteBack work{&agents, &sorted, &batchEnds, &results, deltaTime};
    JobFence fence;
    ScheduleJobForEach(fence, &WriteBackBatch, &work, static_cast<unsigned int>(batchEnds.size()), nullptr);
    SyncFence(fence);

    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    for (size_t i = 0; i < agents.size(); ++i)
        if (results[i] != 0)
            dispatch.QueueHierarchyIfChanged(*sorted[i].hierarchy);
    // The agents' own writes are not fed back into the crowd next frame.
    if (NavMeshAgent::GetMoveInterest() >= 0)
    {
        dynamic_array<TransformAccess> dropped(kMemTempAlloc);
        dispatch.GetChangedTransforms(NavMeshAgent::GetMoveInterest(), dropped);
    }
}
