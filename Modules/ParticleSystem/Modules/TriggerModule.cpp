/*
 * Tests each particle's last movement against up to kMaxShapes colliders and kills, lists or
 * ignores it according to whether it is inside, outside, entering or leaving. PrepareStep must run
 * before Update, as it turns the stored references into the collider array in the job. Update
 * packs the particles into groups of four for the raycast interface, then applies the actions in
 * separate passes over the results. Entering and leaving are found by comparing with the trigger
 * bits kept in the buffer from the previous step.
 */
#include "Modules/ParticleSystem/Modules/TriggerModule.h"
#include <algorithm>
#include "Modules/ParticleSystem/Modules/CollisionModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSubEmitters.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/TypeManager.h"

namespace
{
// The entry at i is the stored name of collisionShapes[i], so the order here has to match the
// array.
const char* const kShapeNames[TriggerModule::kMaxShapes] = {"collisionShape0", "collisionShape1", "collisionShape2",
                                                            "collisionShape3", "collisionShape4", "collisionShape5"};
// The clamp follows the transfer, so Update compares against values within the range of known
// actions.
template <class TransferFunction>
void TransferTriggerAction(int32_t& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = std::clamp<int32_t>(value, kParticleTriggerIgnore, kParticleTriggerCallback);
}

// Lists index (when given a list) and fires the trigger sub-emitters of particle i.
void RecordTriggerParticle(dynamic_array<int32_t>* list, size_t i, ParticleUpdateJob& job, ParticleBuffer& buffer)
{
    // The kill passes hand in no list: their particles are not reported but still fire the
    // sub-emitters.
    if (list != nullptr)
        list->push_back(static_cast<int32_t>(i));
    const uint64_t n = job.subEmitterTypeCount[kSubEmitterTrigger];
    if (n == 0)
        return;
    // The kill passes set the age to 100 before they call, so u is 1 there. With an inverse
    // lifetime of 0.25 the event time is then 4 s, while a callback at age 50 gives 2 s.
    const float u = std::clamp(buffer.agePercent[i] * 0.01f, 0.0f, 1.0f);
    for (uint64_t entry = 0; entry < n; ++entry)
    {
        // Built afresh for each entry from the same seed, so nothing one emission does to the
        // state carries over to the next.
        ParticleSystemEmissionState state = MakeSubEmitterEventState(*job.runtimeState, buffer.randomSeed[i]);
        EmitFromSubEmitter(state, job, buffer, kSubEmitterTrigger, entry, i, 0.0f, u / buffer.invStartLifetime[i], u,
                           u, 0.0f);
    }
}
} // namespace

TriggerModule::TriggerModule(MemLabelId)
{
    SetDefaults();
}

void TriggerModule::SetDefaults()
{
    enabled = false;
    // With these defaults, enabling the module and giving it a collider is enough to kill the
    // particles inside.
    inside = kParticleTriggerKill;
    outside = enter = exit = kParticleTriggerIgnore;
    radiusScale = 1.0f;
}

template <class TransferFunction>
void TriggerModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    for (int i = 0; i < kMaxShapes; ++i)
        transfer.Transfer(collisionShapes[i], kShapeNames[i]);
    TransferTriggerAction(inside, transfer, "inside");
    TransferTriggerAction(outside, transfer, "outside");
    TransferTriggerAction(enter, transfer, "enter");
    TransferTriggerAction(exit, transfer, "exit");
    TransferFloatMinimum(radiusScale, transfer, "radiusScale");
}

void TriggerModule::PrepareStep(ParticleUpdateJob& job) const
{
    // Reset before the early return, so that no colliders from the previous step remain in the
    // job.
    job.triggerColliderCount = 0;
    // Colliders of a physics kind that is not installed are never recognised: their type is
    // not registered.
    const TypeRecord* colliderType = TypeManager::Get().FindTypeByName("Collider");
    if (colliderType == nullptr)
        return;
    for (const PPtr<Component>& shape : collisionShapes)
    {
        Object* object = shape.GetInstanceID() != 0 ? PPtrToObject(shape.GetInstanceID()) : nullptr;
        // The reference may name any component. It only leads to the game object, whose first
        // collider is the one used.
        const Component* component = object != nullptr && object->Is<Component>() ? static_cast<Component*>(object)
                                                                                  : nullptr;
        const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Component* candidate = gameObject->GetComponentAtIndex(c);
            if (candidate != nullptr && candidate->IsDerivedFrom(colliderType))
            {
                // Colliders are packed without gaps: with only shapes 0 and 2 set they land at 0
                // and 1. The cast does not adjust the pointer, so it relies on Component lying at
                // the start of Collider.
                job.triggerColliders[job.triggerColliderCount++] = reinterpret_cast<Collider*>(candidate);
                break;
            }
        }
    }
}

void TriggerModule::Update(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                           const float dt[4])
{
    const TriggerModule& module = job.system->GetModules().trigger;
    // Inside and outside describe the present step only and start empty on each call, even one
    // that returns early. The enter and exit lists are only appended to here.
    buffer.triggerLists[ParticleBuffer::kTriggerInside].clear();
    buffer.triggerLists[ParticleBuffer::kTriggerOutside].clear();
    if (first >= end || module.AllIgnore())
        return;
    // The previous state is needed only where a change matters. Enter with Kill does without it,
    // because that action is carried out as a kill of everything inside.
    buffer.SetTriggerBitsEnabled(module.enter == kParticleTriggerCallback || module.exit == kParticleTriggerKill ||
                                 module.exit == kParticleTriggerCallback);
    const bool tracking = buffer.hasTriggerBits;
    const auto wasInside = [&](size_t i) { return tracking && buffer.triggerBits.Get(i); };
    if (job.triggerColliderCount == 0)
    {
        // Nothing left to be inside of: the particles that were inside have left, without
        // sub-emitters.
        for (size_t i = 0; i < end; ++i)
        {
            // The scan starts at 0 and not at first because ClearAll below wipes every bit, and
            // exits of earlier particles would be lost with them.
            if (!wasInside(i))
                continue;
            if (module.exit == kParticleTriggerKill)
                buffer.agePercent[i] = 100.0f;
            else if (module.exit == kParticleTriggerCallback)
                buffer.triggerLists[ParticleBuffer::kTriggerExit].push_back(static_cast<int32_t>(i));
        }
        // Without this the same particles would leave again in the next step.
        if (tracking)
            buffer.triggerBits.ClearAll();
        // With no colliders the outside actions do not run either, so an outside Kill spares
        // everything.
        return;
    }

    const bool world = job.readOnlyState->moveWithTransform == kParticleSystemSimulationSpaceWorld;
    const Matrix4x4f& toWorld = job.runtimeState->simulationToWorld;
    const float radiusFactor = module.radiusScale * 0.5f;
    dynamic_array<ParticleTriggerGroup> groups(kMemTempJobAlloc);
    // Rounds up to whole groups: 6 particles need 2. Groups count from first, so particle first +
    // 5 is lane 1 of group 1.
    groups.resize_initialized((end - first + 3) / 4);
    for (size_t i = first; i < end; ++i)
    {
        ParticleTriggerGroup& group = groups[(i - first) / 4];
        const size_t lane = (i - first) & 3;
        Vector3f e(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        const Vector3f v(buffer.velocity[0][i] + buffer.animatedVelocity[0][i],
                         buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
                         buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
        // The position is already the end of the step, so the start is found by going back along
        // the full velocity: from x = 1 at speed 30 with a step of 1/30 s it is 0. dt goes by
        // buffer lane, which matches the group lane only when first is a multiple of 4.
        Vector3f s = e - v * dt[i & 3];
        if (!world)
        {
            // Velocity is in simulation space, so the start has to be worked out before both
            // points are moved to world space.
            s = toWorld.MultiplyPoint3(s);
            e = toWorld.MultiplyPoint3(e);
        }
        group.index[lane] = static_cast<int32_t>(i);
        group.startX[lane] = s.x;
        group.startY[lane] = s.y;
        group.startZ[lane] = s.z;
        group.endX[lane] = e.x;
        group.endY[lane] = e.y;
        group.endZ[lane] = e.z;
        group.radius[lane] = ParticleCollisionSize(buffer, i) * radiusFactor;
        group.result[lane] = 0;
    }
    ParticleTriggerGroup& last = groups.back();
    // Fills the unused lanes of the last group with copies of its lane 0: with 6 particles, lanes
    // 2 and 3. A full group gives lane 0 and skips the loop. The results of these lanes are never
    // read.
    for (size_t lane = (end - first) & 3; lane != 0 && lane < 4; ++lane)
    {
        last.index[lane] = static_cast<int32_t>(end);
        last.startX[lane] = last.startX[0];
        last.startY[lane] = last.startY[0];
        last.startZ[lane] = last.startZ[0];
        last.endX[lane] = last.endX[0];
        last.endY[lane] = last.endY[0];
        last.endZ[lane] = last.endZ[0];
        last.radius[lane] = last.radius[0];
        last.result[lane] = 0;
    }
    // Without a raycast interface the results stay 0 and every particle counts as outside.
    if (IRaycast* raycast = GetRaycastInterface())
        raycast->BatchTestColliders(groups, job.triggerColliders, static_cast<uint32_t>(job.triggerColliderCount));
    const auto isInside = [&](size_t i) { return (groups[(i - first) / 4].result[(i - first) & 3] & 1) != 0; };

    auto& lists = buffer.triggerLists;
    // The passes are independent, so a particle that has just entered, with inside and enter both
    // on Callback, goes into both lists and fires the sub-emitters twice.
    if (module.inside == kParticleTriggerCallback)
        for (size_t i = first; i < end; ++i)
            if (isInside(i))
                RecordTriggerParticle(&lists[ParticleBuffer::kTriggerInside], i, job, buffer);
    if (module.outside == kParticleTriggerCallback)
        for (size_t i = first; i < end; ++i)
            if (!isInside(i))
                RecordTriggerParticle(&lists[ParticleBuffer::kTriggerOutside], i, job, buffer);
    if (module.enter == kParticleTriggerCallback)
        for (size_t i = first; i < end; ++i)
            if (isInside(i) && !wasInside(i))
                RecordTriggerParticle(&lists[ParticleBuffer::kTriggerEnter], i, job, buffer);
    if (module.exit == kParticleTriggerCallback)
        for (size_t i = first; i < end; ++i)
            if (!isInside(i) && wasInside(i))
                RecordTriggerParticle(&lists[ParticleBuffer::kTriggerExit], i, job, buffer);
    if (module.exit == kParticleTriggerKill)
        for (size_t i = first; i < end; ++i)
            if (!isInside(i) && wasInside(i))
            {
                // The age is set first so that the sub-emitters see the particle at the end of its
                // life.
                buffer.agePercent[i] = 100.0f;
                RecordTriggerParticle(nullptr, i, job, buffer);
            }
    // Stored only after the enter and exit passes. Any earlier, wasInside would equal isInside and
    // no change would be found.
    if (tracking)
        for (size_t i = first; i < end; ++i)
            buffer.triggerBits.Set(i, isInside(i));
    // One pass serves both actions, so a particle fires the sub-emitters once here even when
    // inside and enter are both Kill.
    if (module.inside == kParticleTriggerKill || module.enter == kParticleTriggerKill)
        for (size_t i = first; i < end; ++i)
            if (isInside(i))
            {
                buffer.agePercent[i] = 100.0f;
                RecordTriggerParticle(nullptr, i, job, buffer);
            }
    if (module.outside == kParticleTriggerKill)
        for (size_t i = first; i < end; ++i)
            if (!isInside(i))
            {
                buffer.agePercent[i] = 100.0f;
                RecordTriggerParticle(nullptr, i, job, buffer);
            }
}

PARTICLE_INSTANTIATE_TRANSFER(TriggerModule)
