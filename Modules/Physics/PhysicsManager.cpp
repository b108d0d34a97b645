/*
 * Holds the project-wide physics settings, moves them to and from stored data and hands the live
 * ones to the physics kit. Transfer reads the fields, sending several through helpers that drop
 * the value while the kit is down, and AwakeFromLoad then pushes gravity, bounce threshold and the
 * default material into the kit. The layer matrix is filled at construction, repaired after a read
 * and edited two rows at a time, so it stays symmetric and a lookup needs one row. The manager
 * also keeps a queue of warnings that belong to other objects and a list of job fences, which are
 * completed before kit actors are touched.
 */
#include "Modules/Physics/PhysicsManager.h"
#include <algorithm>
#include <string>
#include <vector>
#include "Modules/Physics/PhysicMaterialReference.h"
#include "Modules/Physics/PhysicsDeferredWarning.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kMetaVectorValue = 0x200000;
constexpr uint32_t kMetaClothToggle = 0x800000;
// One set bit per layer, so a row with this value collides with all 32 layers.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr float kDefaultFriction = 0.6f;

template <class TransferFunction>
inline constexpr bool kIsTypeTreeRead = settings_transfer::kIsTypeTreeRead<TransferFunction>;

// The world bounds: an "AABB" whose two vectors carry the vector meta flag.
struct StoredWorldBounds
{
    // A reference, so a read writes straight into the manager's bounds and nothing has to be
    // copied back afterwards.
    AABB& value;
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Both branches go through centre and extent in the same order and under the same names;
        // they differ only in the call used and in the vector flag, which the type-tree read does
        // not pass.
        if constexpr (kIsTypeTreeRead<TransferFunction>)
        {
            transfer.TransferIgnoringStoredType(value.m_Center, "m_Center");
            transfer.TransferIgnoringStoredType(value.m_Extent, "m_Extent");
        }
        else
        {
            transfer.Transfer(value.m_Center, "m_Center", kMetaVectorValue);
            transfer.Transfer(value.m_Extent, "m_Extent", kMetaVectorValue);
        }
    }
};

// Keeps stored counts within 1 to 255: 0 becomes 1, 300 becomes 255, and 6 stays 6.
int32_t ClampSolverIterations(int32_t value)
{
    return std::clamp<int32_t>(value, 1, PhysicsManager::kMaxSolverIterations);
}

// A value read into a temporary: true when the stored data held it (always for plain reads).
template <class T, class TransferFunction>
bool ReadField(TransferFunction& transfer, T& value, const char* name)
{
    // Only a type-tree read can find a field absent. A plain read takes the next bytes in
    // sequence, so it has nothing to report and answers true.
    if constexpr (kIsTypeTreeRead<TransferFunction>)
        return transfer.TransferIfStored(value, name, false);
    else
    {
        transfer.Transfer(value, name);
        return true;
    }
}
} // namespace

// Module start-up and clean-up are tied to the class registration as callbacks; the slot between
// them takes none.
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(PhysicsManager, 55, kTypeNoFlags, &InitializePhysicsModule, nullptr,
                                      &CleanupPhysicsModule)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_Gravity(0.0f, -9.81f, 0.0f),
      m_SleepThreshold(0.005f),
      m_DefaultContactOffset(0.01f),
      m_BounceThreshold(2.0f),
      m_QueriesHitTriggers(true),
      m_EnableAdaptiveForce(false),
      m_DefaultMaterial(0),
      m_DefaultSolverIterations(6),
      m_DefaultSolverVelocityIterations(1),
      m_ContactsGeneration(1),
      m_QueriesHitBackfaces(false),
      m_AutoSimulation(true),
      m_AutoSyncTransforms(false),
      m_ReuseCollisionCallbacks(false),
      m_ClothInterCollisionDistance(0.1f),
      m_ClothInterCollisionStiffness(0.2f),
      m_ClothInterCollisionSettingsToggle(false),
      m_ClothGravity(0.0f, 0.0f, 0.0f),
      m_ContactPairsMode(0),
      m_BroadphaseType(0),
      m_WorldBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f)),
      m_WorldSubdivisions(8),
      m_FrictionType(0),
      m_EnableEnhancedDeterminism(false),
      m_EnableUnifiedHeightmaps(true),
      m_DefaultMaxAngularSpeed(50.0f),
      m_LayerCollisionMatrix(kMemPhysics),
      m_JobFences(kMemPhysics),
      m_DeferredMessages(kMemPhysics),
      m_DefaultMaterialObject(nullptr),
      m_InterpolationEnabled(false)
{
    // The matrix is constructed empty, so it needs its 32 rows before a layer lookup may index it,
    // even if no stored data is ever read.
    FillLayerCollisionMatrix();
    // Without the kit, cloth gravity stays zero and interpolation stays off, as the initialisers
    // above left them.
    if (IsPhysicsKitUp())
    {
        ApplyDefaultMaterial();
        m_InterpolationEnabled = true;
        m_ClothGravity = Vector3f(0.0f, -9.81f, 0.0f);
    }
}

PhysicsManager::~PhysicsManager()
{
    // Outstanding jobs are waited for before the members are torn down.
    CompletePhysicsJobFences();
    // The queue does not own the warnings, so they are only marked as not posted. Their own Unlink
    // then returns at once instead of looking for a manager that is gone.
    for (PhysicsDeferredWarning* warning : m_DeferredMessages)
        warning->m_Posted = false;
}

void PhysicsManager::PostDeferredWarning(PhysicsDeferredWarning& warning)
{
    // Removing an earlier entry first keeps each warning in the queue at most once. With A, B
    // queued, posting B again gives B, A.
    UnlinkDeferredWarning(warning);
    m_DeferredMessages.insert(m_DeferredMessages.begin(), &warning);
    warning.m_Posted = true;
}

void PhysicsManager::UnlinkDeferredWarning(PhysicsDeferredWarning& warning)
{
    // The flag spares the search for a warning that was never queued or has already been logged.
    if (!warning.m_Posted)
        return;
    auto position = std::find(m_DeferredMessages.begin(), m_DeferredMessages.end(), &warning);
    // The search may come up empty, and erasing the end position would be invalid. The flag is
    // cleared either way.
    if (position != m_DeferredMessages.end())
        m_DeferredMessages.erase(position);
    warning.m_Posted = false;
}

namespace
{
// Where the object sits: "Scene hierarchy path" and its game object's path from the root, in
// double quotes; empty for an object outside any hierarchy.
std::string HierarchyPathText(int32_t instanceID)
{
    const Object* object = Object::IDToPointer(instanceID);
    const GameObject* gameObject = DynamicObjectCast<GameObject>(const_cast<Object*>(object));
    // The ID may name a component or a game object; for a component, the game object it sits on is
    // used instead.
    if (const Component* component = DynamicObjectCast<Component>(const_cast<Object*>(object)))
        gameObject = component->GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return std::string();
    std::string path;
    // Walks from the object up to the root, putting each name in front: "Wheel", then "Car/Wheel",
    // then "Level/Car/Wheel". The slash is left out for the first name, when the path is still
    // empty.
    for (; transform != nullptr; transform = transform->GetParent())
        path = std::string(transform->GetGameObject().GetName()) + (path.empty() ? "" : "/") + path;
    return "Scene hierarchy path \"" + path + "\"";
}
} // namespace

void PhysicsManager::LogDeferredWarnings()
{
    // Taken out first: logging may run code that posts again, for the step after this one.
    dynamic_array<PhysicsDeferredWarning*> warnings(m_DeferredMessages);
    m_DeferredMessages.clear();
    for (PhysicsDeferredWarning* warning : warnings)
    {
        // Cleared before the message is logged, so that a post made during logging enters the
        // emptied queue as a new entry and keeps its flag.
        warning->m_Posted = false;
        // A std::string must not be built from a null pointer, so a missing text counts as empty.
        std::string message = warning->m_Message != nullptr ? warning->m_Message : "";
        const std::string location = HierarchyPathText(warning->m_InstanceID);
        // The separating space is added only between two non-empty parts; an object outside a
        // hierarchy gets the bare message.
        if (!message.empty() && !location.empty())
            message += " ";
        message += location;
        LogMessageOnce(message.c_str(), kLogModeWarning, warning->m_InstanceID);
    }
}

void PhysicsDeferredWarning::Post(const char* message, int32_t instanceID)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // Only the pointer is kept, and it is read when the queue is logged. The text must therefore
    // live until then, as a string literal does. Posting again replaces both the text and the
    // object.
    m_Message = message;
    m_InstanceID = instanceID;
    // The manager sets the posted flag, so the flag and the queue change together.
    manager->PostDeferredWarning(*this);
}

void PhysicsDeferredWarning::Unlink()
{
    if (!m_Posted)
        return;
    // The warning can outlive the manager, since this also runs from its destructor. With no
    // manager there is no queue to leave, and clearing the flag below is enough.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->UnlinkDeferredWarning(*this);
    m_Posted = false;
}

void CompletePhysicsJobs()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->CompletePhysicsJobFences();
}

bool IsPhysicsKitUp()
{
    return GetKitPhysics() != nullptr;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return DynamicObjectCast<PhysicsManager>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

void PhysicsManager::FillLayerCollisionMatrix()
{
    // Emptied first so that all 32 rows are new and take the fill value, whatever the matrix held
    // before.
    m_LayerCollisionMatrix.clear();
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers);
}

// Sets the fields and, through ApplyDefaultMaterial, the kit's first material. Gravity and bounce
// threshold are not pushed into existing scenes here; AwakeFromLoad does that.
void PhysicsManager::Reset()
{
    Super::Reset();
    if (!IsPhysicsKitUp())
        return;
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_BounceThreshold = 2.0f;
    m_ClothInterCollisionDistance = 0.1f;
    m_ClothInterCollisionStiffness = 0.2f;
    m_ClothInterCollisionSettingsToggle = false;
    FillLayerCollisionMatrix();
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_QueriesHitBackfaces = false;
    m_AutoSimulation = true;
    m_AutoSyncTransforms = false;
    m_ReuseCollisionCallbacks = false;
    m_ContactsGeneration = 1;
    m_ContactPairsMode = 0;
    m_BroadphaseType = 0;
    m_WorldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f));
    m_WorldSubdivisions = 8;
    m_FrictionType = 0;
    m_EnableEnhancedDeterminism = false;
    m_EnableUnifiedHeightmaps = true;
    m_DefaultMaterial = 0;
    ApplyDefaultMaterial();
    m_ClothGravity = Vector3f(0.0f, -9.81f, 0.0f);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsPhysicsKitUp())
        return;
    const physx::PxVec3 gravity(m_Gravity.x, m_Gravity.y, m_Gravity.z);
    const float bounceThreshold = m_BounceThreshold;
    ForEachPhysicsScene(
        [&](PhysicsScene& scene)
        {
            // A registry entry may have no kit scene behind it; such an entry is skipped.
            if (scene.kitScene == nullptr)
                return;
            scene.kitScene->setGravity(gravity);
            scene.kitScene->setBounceThresholdVelocity(bounceThreshold);
        });
    // The kit's first material is shared by the whole process, so only the manager that occupies
    // the context slot may change it, not another instance that happens to be loaded.
    if (GetManagerFromContext(ManagerContext::kPhysicsManager) == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // No physic material class is registered in this build, so the stored reference never
    // resolves to one and the kit's first material takes the engine's defaults.
    m_DefaultMaterialObject = nullptr;
    physx::PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr)
        return;
    physx::PxMaterial* first = nullptr;
    // Asks for one material starting at index 0; the result is the number written, so anything but
    // 1 means there is no material to adjust. The material is changed in place, which affects
    // every shape that uses it.
    if (physics->getMaterials(&first, 1, 0) != 1 || first == nullptr)
        return;
    first->setDynamicFriction(kDefaultFriction);
    first->setStaticFriction(kDefaultFriction);
    first->setRestitution(0.0f);
}

int32_t PhysicsManager::CreatePhysicsScene()
{
    return CreatePhysicsSceneInRegistry();
}

void PhysicsManager::ReleasePhysicsScene(int32_t handle)
{
    ReleasePhysicsSceneInRegistry(handle);
}

bool PhysicsManager::IsDefaultPhysicsScene(int32_t handle) const
{
    return handle == GetDefaultPhysicsSceneHandle();
}

int32_t PhysicsManager::GetDefaultPhysicsSceneHandle() const
{
    // The leading :: selects the free function; without it the name would find this member and the
    // call would recurse forever.
    return ::GetDefaultPhysicsSceneHandle();
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    // The check has to come first: an outside layer would index past the matrix or shift by an
    // invalid amount.
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        TEVRA_LOG_ERROR("layer numbers must be between 0 and %d", kLayerCount - 1);
        return false;
    }
    // Reading one row is enough because the matrix is kept symmetric. For layers 3 and 5, row 3 is
    // masked with 1 << 5 = 0x20; a zero result means the pair is ignored.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        TEVRA_LOG_ERROR("layer numbers must be between 0 and %d", kLayerCount - 1);
        return;
    }
    // The old rows are kept to find out below whether the call changed anything.
    const uint32_t row1 = m_LayerCollisionMatrix[layer1];
    const uint32_t row2 = m_LayerCollisionMatrix[layer2];
    if (ignore)
    {
        // Both rows change together to keep the symmetry. Ignoring 3 and 5 clears bit 5 of row 3
        // and bit 3 of row 5; with equal layers both lines clear the same bit.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
    // Filtering again visits every rigid actor in every scene, so a call that repeats the present
    // rule stops here.
    if (row1 != m_LayerCollisionMatrix[layer1] || row2 != m_LayerCollisionMatrix[layer2])
        RefilterLayers(layer1, layer2);
}

void PhysicsManager::RefilterLayers(int layer1, int layer2)
{
    // Pairs that exist, or were refused, under the old rule must hear the new one without
    // anything moving: every actor with a shape on either layer goes through the filter again.
    CompletePhysicsJobs();
    ForEachPhysicsScene(
        [layer1, layer2](PhysicsScene& scene)
        {
            if (scene.kitScene == nullptr)
                return;
            // The count sizes the buffer for getActors below, so both calls must ask for the same
            // actor types.
            const uint32_t count = scene.kitScene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC |
                                                               physx::PxActorTypeFlag::eRIGID_DYNAMIC);
            std::vector<physx::PxRigidActor*> actors(count);
            scene.kitScene->getActors(physx::PxActorTypeFlag::eRIGID_STATIC | physx::PxActorTypeFlag::eRIGID_DYNAMIC,
                                      actors.data(), count);
            for (physx::PxRigidActor* actor : actors)
                for (physx::PxShape* shape : actor->shapes())
                {
                    // The low byte of the filter data's first word is read as the shape's layer
                    // number.
                    const int layer = static_cast<int>(shape->getSimulationFilterData().word0 & 0xFF);
                    if (layer == layer1 || layer == layer2)
                    {
                        // Filtering is reset for the actor as a whole, so one matching shape is
                        // enough and the break avoids doing it again for its other shapes.
                        scene.kitScene->resetFiltering(*actor);
                        break;
                    }
                }
        });
}

void PhysicsManager::SetDefaultContactOffset(float value)
{
    if (!IsPhysicsKitUp())
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // Stored values pass through here too: a refused one logs the error and leaves the current
    // offset in place.
    if (!(value > 0.0f))
    {
        TEVRA_LOG_ERROR("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = value;
}

void PhysicsManager::SetClothInterCollisionDistance(float value)
{
    if (IsPhysicsKitUp() && value != m_ClothInterCollisionDistance)
        m_ClothInterCollisionDistance = value;
}

void PhysicsManager::SetClothInterCollisionStiffness(float value)
{
    if (IsPhysicsKitUp() && value != m_ClothInterCollisionStiffness)
        m_ClothInterCollisionStiffness = value;
}

void PhysicsManager::AddJobFence(const JobFence& fence)
{
    // A fence without a group has no work to wait for, so it is not recorded.
    if (fence.HasGroup())
        m_JobFences.push_back(fence);
}

void PhysicsManager::CompletePhysicsJobFences()
{
    if (m_JobFences.empty())
        return;
    // Waits for all recorded fences in one call; the list is then emptied so that finished fences
    // are not waited for again.
    SyncFences(m_JobFences.data(), static_cast<unsigned int>(m_JobFences.size()));
    m_JobFences.clear();
}

void PhysicsManager::TakeOverSleepThreshold(float value)
{
    if (IsPhysicsKitUp())
        m_SleepThreshold = value;
}

// Each count has its own flag, so a field absent from the stored data keeps its current value
// while the other is still taken. Positions stored as 0 with velocities absent gives 1 position
// iteration and leaves the velocity count alone.
void PhysicsManager::TakeOverSolverIterations(int32_t positions, int32_t velocities, bool hasPositions,
                                              bool hasVelocities)
{
    if (!IsPhysicsKitUp())
        return;
    if (hasPositions)
        m_DefaultSolverIterations = ClampSolverIterations(positions);
    if (hasVelocities)
        m_DefaultSolverVelocityIterations = ClampSolverIterations(velocities);
}

// Works like the solver counts, with a flag per value, but takes the numbers as they are, without
// clamping.
void PhysicsManager::TakeOverClothValues(float distance, float stiffness, bool hasDistance, bool hasStiffness)
{
    if (!IsPhysicsKitUp())
        return;
    if (hasDistance)
        m_ClothInterCollisionDistance = distance;
    if (hasStiffness)
        m_ClothInterCollisionStiffness = stiffness;
}

void PhysicsManager::NormalizeLayerCollisionMatrix()
{
    // Exactly 32 rows: later rows are dropped, missing ones collide with everything.
    if (m_LayerCollisionMatrix.size() > static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.resize_initialized(kLayerCount);
    // A matrix read with 30 rows gets two full rows appended. The row count has to be right before
    // the loop below, which indexes all 32.
    while (m_LayerCollisionMatrix.size() < static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.push_back(kAllLayers);
    // The kit hands a pair of shapes to the filter in either order; a pair that one row ignores
    // is ignored both ways, so that the outcome never depends on that order.
    for (int i = 0; i < kLayerCount; ++i)
    {
        // Starting at i + 1 visits each pair once and skips the diagonal, where a row's own bit
        // has no counterpart to agree with.
        for (int j = i + 1; j < kLayerCount; ++j)
        {
            // The pair collides only if both bits are set. If row 3 has bit 5 but row 5 lacks bit
            // 3, both end up clear.
            const bool collide =
                (m_LayerCollisionMatrix[i] & (1u << j)) != 0 && (m_LayerCollisionMatrix[j] & (1u << i)) != 0;
            if (!collide)
            {
                m_LayerCollisionMatrix[i] &= ~(1u << j);
                m_LayerCollisionMatrix[j] &= ~(1u << i);
            }
        }
    }
}

// One body serves reading, writing and remapping. The order of the calls is the stored layout for
// plain data, so a field added, moved or removed here changes the format for readers and writers
// alike.
template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    // A remapping pass only rewrites object references, so it handles the material and leaves
    // before the plain values.
    if constexpr (TransferFunction::IsRemapping())
    {
        // Only the material is a reference.
        settings_transfer::StoredReference<PhysicMaterial> material{m_DefaultMaterial};
        transfer.Transfer(material, "m_DefaultMaterial");
        m_DefaultMaterial = material.instanceID;
        return;
    }
    constexpr bool kReading = TransferFunction::IsReading();
    constexpr bool kTypeTreeRead = kIsTypeTreeRead<TransferFunction>;

    transfer.Transfer(m_Gravity, "m_Gravity", kMetaVectorValue);
    settings_transfer::StoredReference<PhysicMaterial> material{m_DefaultMaterial};
    transfer.Transfer(material, "m_DefaultMaterial");
    // The wrapper's ID is assigned back so that a read reaches the member.
    m_DefaultMaterial = material.instanceID;
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");

    if constexpr (kReading)
    {
        // Values are read into temporaries that start from the current setting. The read takes
        // place even while the kit is down, which keeps plain data in step for the fields that
        // follow; only the assignment is then dropped.
        float sleepThreshold = m_SleepThreshold;
        if (ReadField(transfer, sleepThreshold, "m_SleepThreshold"))
            TakeOverSleepThreshold(sleepThreshold);
        float contactOffset = m_DefaultContactOffset;
        if (ReadField(transfer, contactOffset, "m_DefaultContactOffset"))
            SetDefaultContactOffset(contactOffset);
        int32_t positions = m_DefaultSolverIterations;
        int32_t velocities = m_DefaultSolverVelocityIterations;
        const bool hasPositions = ReadField(transfer, positions, "m_DefaultSolverIterations");
        const bool hasVelocities = ReadField(transfer, velocities, "m_DefaultSolverVelocityIterations");
        TakeOverSolverIterations(positions, velocities, hasPositions, hasVelocities);
    }
    else
    {
        transfer.Transfer(m_SleepThreshold, "m_SleepThreshold");
        transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
        transfer.Transfer(m_DefaultSolverIterations, "m_DefaultSolverIterations");
        transfer.Transfer(m_DefaultSolverVelocityIterations, "m_DefaultSolverVelocityIterations");
    }

    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    if constexpr (kTypeTreeRead)
    {
        // Data of this version may hold the flag under another name, so it is read after the
        // current name and a value found there wins.
        if (transfer.IsOldVersion(1))
            transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
    }
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    // Three one-byte flags come before this, so one byte of padding brings the next float to a
    // four-byte boundary.
    transfer.Align();

    if constexpr (kReading)
    {
        float distance = m_ClothInterCollisionDistance;
        float stiffness = m_ClothInterCollisionStiffness;
        const bool hasDistance = ReadField(transfer, distance, "m_ClothInterCollisionDistance");
        const bool hasStiffness = ReadField(transfer, stiffness, "m_ClothInterCollisionStiffness");
        TakeOverClothValues(distance, stiffness, hasDistance, hasStiffness);
    }
    else
    {
        transfer.Transfer(m_ClothInterCollisionDistance, "m_ClothInterCollisionDistance");
        transfer.Transfer(m_ClothInterCollisionStiffness, "m_ClothInterCollisionStiffness");
    }

    if constexpr (kTypeTreeRead)
    {
        // Here the setting was stored as a flag instead of a number: true becomes generation 1,
        // false becomes 0. The local starts as false, so an absent flag gives 0.
        if (transfer.IsOldVersion(3))
        {
            bool enablePCM = false;
            transfer.Transfer(enablePCM, "m_EnablePCM");
            m_ContactsGeneration = enablePCM ? 1 : 0;
        }
        else
            transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    }
    else
        transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    transfer.Align();

    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kMetaHideInEditor);
    transfer.Align();
    // Done directly after the read, because the layer functions index 32 rows without checking the
    // size and rely on symmetry.
    if constexpr (kReading)
        NormalizeLayerCollisionMatrix();

    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    if constexpr (kTypeTreeRead)
    {
        // Data from before the setting existed synchronised transforms automatically.
        if (transfer.IsVersionSmallerOrEqual(7))
            m_AutoSyncTransforms = true;
    }
    // Comes after the old-data default above, so that a value present in the data still overrides
    // it.
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
    transfer.Transfer(m_ClothInterCollisionSettingsToggle, "m_ClothInterCollisionSettingsToggle", kMetaClothToggle);
    transfer.Align();
    transfer.Transfer(m_ClothGravity, "m_ClothGravity", kMetaVectorValue);
    transfer.Transfer(m_ContactPairsMode, "m_ContactPairsMode");
    transfer.Transfer(m_BroadphaseType, "m_BroadphaseType");
    // The wrapper refers to the member itself, so unlike the material it needs no assignment
    // afterwards.
    StoredWorldBounds bounds{m_WorldBounds};
    transfer.Transfer(bounds, "m_WorldBounds");
    transfer.Transfer(m_WorldSubdivisions, "m_WorldSubdivisions");
    transfer.Transfer(m_FrictionType, "m_FrictionType");
    transfer.Transfer(m_EnableEnhancedDeterminism, "m_EnableEnhancedDeterminism");
    transfer.Transfer(m_EnableUnifiedHeightmaps, "m_EnableUnifiedHeightmaps");
    transfer.Align();

    if constexpr (kTypeTreeRead)
    {
        // For data this old the limit is fixed at 7 rather than the constructor's 50, and no
        // stored field is looked for.
        if (transfer.IsVersionSmallerOrEqual(10))
        {
            m_DefaultMaxAngularSpeed = 7.0f;
            return;
        }
        if (transfer.IsOldVersion(11) || transfer.IsOldVersion(12))
        {
            // The field name has to keep this spelling, since it must match the name in data of
            // these two versions; a corrected spelling would not find the stored value.
            transfer.Transfer(m_DefaultMaxAngularSpeed, "m_DefaultMaxAngluarSpeed");
            return;
        }
    }
    // Reached by writers, by plain reads and by type-tree reads of newer data; the older versions
    // have returned above.
    transfer.Transfer(m_DefaultMaxAngularSpeed, "m_DefaultMaxAngularSpeed");
}
