/*
 * These tests cover the buffer that keeps each particle property in its own array, with optional
 * properties that take space only once enabled. Records are converted on the way in and out, and
 * properties that are off read back as neutral values. Reserve, Resize and CopyParticle must treat
 * every enabled array alike, or a particle's properties would end up in different slots. Trails,
 * light bits and trigger bits are sized by rules of their own, while collision events and trigger
 * lists do not follow the particles at all.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Modules/ParticleSystem/ParticleBuffer.h"

namespace
{
ParticleSystemParticle Record(float startLifetime, float remaining)
{
    ParticleSystemParticle p;
    // Fields not set below, such as the flags and the emit accumulators, are zero, so a nonzero
    // value read back later must come from the buffer.
    std::memset(&p, 0, sizeof(p));
    p.position = Vector3f(1, 2, 3);
    p.velocity = Vector3f(4, 5, 6);
    p.animatedVelocity = Vector3f(7, 8, 9);
    p.rotation = Vector3f(0.1f, 0.2f, 0.3f);
    p.rotationalSpeed = Vector3f(1.5f, 2.5f, 3.5f);
    p.startSize = Vector3f(2, 3, 4);
    p.color = 0x80FF2010u;
    p.randomSeed = 0xDEADBEEFu;
    p.startLifetime = startLifetime;
    p.lifetime = remaining;
    p.meshIndex = 5;
    return p;
}

// The capacity of 32 is relied on by the tests that check the size of light bits and trails. The x
// size is the slot number plus one, so a copied particle shows which slot it came from.
ParticleBuffer& Filled(ParticleBuffer& buffer, size_t count)
{
    buffer.Reserve(32);
    buffer.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemParticle p = Record(2.0f, 1.0f);
        p.startSize.x = static_cast<float>(i + 1);
        buffer.WriteRecords(&p, 1, i);
    }
    return buffer;
}

TEST(ParticleBuffer, AFreshBufferIsEmptyWithOneOwnerAndLabelledArrays)
{
    // Release frees the object with the last reference, so this one is made with Create and not on
    // the stack like the buffers in the other tests.
    ParticleBuffer* buffer = ParticleBuffer::Create(kMemParticles);
    EXPECT_EQ(buffer->GetParticleCount(), 0u);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    EXPECT_FALSE(buffer->hasSize || buffer->has3DRotation || buffer->hasMeshIndex);
    EXPECT_EQ(buffer->emitAccumulatorCount, 0);
    EXPECT_EQ(buffer->customData[1][3].get_memory_label(), kMemParticles);
    EXPECT_EQ(buffer->meshIndex.get_memory_label(), kMemParticles);
    EXPECT_FALSE(buffer->hasTrails || buffer->hasLightBits || buffer->hasTriggerBits || buffer->recordCollisionEvents);
    for (const auto& list : buffer->triggerLists)
    {
        EXPECT_EQ(list.get_memory_label(), kMemDynamicArray);
        EXPECT_TRUE(list.empty());
    }
    EXPECT_EQ(buffer->collisionEvents.get_memory_label(), kMemParticles);
    // Trails take no memory until they are enabled.
    EXPECT_EQ(buffer->trails.GetCapacity(), 0u);
    buffer->Retain();
    EXPECT_EQ(buffer->GetRefCount(), 2);
    ParticleBuffer::Release(buffer);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    ParticleBuffer::Release(buffer); // the last owner frees it (LeakSanitizer checks the rest)
}

TEST(ParticleBuffer, AgeIsStoredAsAPercentOfTheStartLifetime)
{
    // With 0.5 of 2 seconds left, the age is (1 - 0.25) * 100 = 75. No time left, or less than
    // none, gives a value just above 100, so an expired particle compares greater than 100. A
    // start lifetime of zero or infinity gives age 0, as no useful ratio exists.
    struct Case
    {
        float start, remaining, agePercent;
    } cases[] = {
        {2.0f, 0.5f, 75.0f},
        {2.0f, 0.0f, 100.00001f},
        {2.0f, -1.0f, 100.00001f},
        {0.0f, 0.5f, 0.0f},
        {INFINITY, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ParticleBuffer buffer;
        buffer.Reserve(32);
        buffer.Resize(1);
        const ParticleSystemParticle in = Record(c.start, c.remaining);
        buffer.WriteRecords(&in, 1, 0);
        EXPECT_EQ(buffer.agePercent[0], c.agePercent) << c.start << " " << c.remaining;
    }
    ParticleBuffer buffer;
    buffer.Reserve(32);
    buffer.Resize(1);
    const ParticleSystemParticle in = Record(2.0f, 0.5f);
    buffer.WriteRecords(&in, 1, 0);
    // The buffer keeps the inverse, 1 / 2. Reading reverses both steps: 1 / 0.5 = 2 seconds at the
    // start, of which a quarter, 0.5, is left.
    EXPECT_EQ(buffer.invStartLifetime[0], 0.5f);
    ParticleSystemParticle out;
    buffer.ReadRecords(&out, 1, 0);
    EXPECT_FLOAT_EQ(out.lifetime, 0.5f);
    EXPECT_EQ(out.startLifetime, 2.0f);
}

TEST(ParticleBuffer, RecordsReadWithoutOptionalArraysGiveTheirNeutralValues)
{
    ParticleBuffer buffer;
    buffer.Reserve(32);
    buffer.Resize(1);
    const ParticleSystemParticle in = Record(2.0f, 1.0f);
    buffer.WriteRecords(&in, 1, 0);
    ParticleSystemParticle out;
    buffer.ReadRecords(&out, 1, 0);
    EXPECT_EQ(out.position.y, 2.0f);
    EXPECT_EQ(out.animatedVelocity.z, 9.0f);
    // The record was written with a zero axis, so the z axis here is the default for a missing
    // array. In the same way only the z rotation is kept, the x size fills all three axes and the
    // mesh index becomes -1.
    EXPECT_EQ(out.axisOfRotation, Vector3f(0, 0, 1));
    EXPECT_EQ(out.emitterVelocity, Vector3f(0, 0, 0));
    EXPECT_EQ(out.rotation, Vector3f(0, 0, 0.3f));
    EXPECT_EQ(out.rotationalSpeed, Vector3f(0, 0, 0));
    EXPECT_EQ(out.startSize, Vector3f(2, 2, 2));
    EXPECT_EQ(out.meshIndex, -1);
    EXPECT_EQ(out.color, 0x80FF2010u);
    EXPECT_EQ(out.randomSeed, 0xDEADBEEFu);
    EXPECT_EQ(out.flags, 0u);

    // With every option on, the record comes back whole.
    buffer.Enable3DRotation();
    buffer.EnableRotationalSpeed();
    buffer.Enable3DSize();
    buffer.EnableAxisOfRotation();
    buffer.EnableMeshIndex();
    // Two accumulators are needed for index 1, which is set and read back below.
    buffer.SetEmitAccumulatorCount(2);
    ParticleSystemParticle full = Record(2.0f, 1.0f);
    full.axisOfRotation = Vector3f(1, 0, 0);
    full.emitAccumulator[1] = 0.25f;
    buffer.WriteRecords(&full, 1, 0);
    buffer.ReadRecords(&out, 1, 0);
    EXPECT_EQ(out.rotation, full.rotation);
    EXPECT_EQ(out.rotationalSpeed, full.rotationalSpeed);
    EXPECT_EQ(out.startSize, full.startSize);
    EXPECT_EQ(out.axisOfRotation, full.axisOfRotation);
    EXPECT_EQ(out.meshIndex, 5);
    EXPECT_EQ(out.emitAccumulator[1], 0.25f);
    // The record went in with flags of zero, so these bits reflect the options enabled in the
    // buffer.
    EXPECT_EQ(out.flags, kParticleFlag3DRotation | kParticleFlag3DSize);
}

TEST(ParticleBuffer, EnablingGivesLiveParticlesTheInitialValues)
{
    ParticleBuffer buffer;
    Filled(buffer, 5);
    buffer.EnableAxisOfRotation();
    buffer.EnableSpeedModifier();
    buffer.EnableMeshIndex();
    buffer.EnableSize();
    buffer.Enable3DSize();
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(buffer.axisOfRotation[1][i], 1.0f);
        EXPECT_EQ(buffer.axisOfRotation[0][i], 0.0f);
        EXPECT_EQ(buffer.speedModifier[i], 1.0f);
        // Zero would be a valid mesh index, so particles that already exist get -1.
        EXPECT_EQ(buffer.meshIndex[i], -1);
        // Three-component size copies x into y and z.
        EXPECT_EQ(buffer.startSize[1][i], static_cast<float>(i + 1));
        EXPECT_EQ(buffer.startSize[2][i], static_cast<float>(i + 1));
        EXPECT_EQ(buffer.size[2][i], 0.0f);
    }
    // The group of four past the live count is initialised too.
    EXPECT_EQ(buffer.axisOfRotation[1].data()[7], 1.0f);
    // An array enabled late gets the capacity of the buffer, not just room for the live particles.
    EXPECT_EQ(buffer.startSize[2].capacity(), 32u);
}

TEST(ParticleBuffer, ThreeComponentRotationRestartsEveryRotationalSpeed)
{
    ParticleBuffer buffer;
    Filled(buffer, 3);
    buffer.EnableRotationalSpeed();
    // A speed on the z axis, the one that exists before the switch, must be cleared as well and
    // not carried over.
    buffer.rotationalSpeed[2][1] = 4.0f;
    buffer.Enable3DRotation();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(buffer.rotationalSpeed[axis][1], 0.0f) << axis;
    EXPECT_EQ(buffer.rotation[0].size(), 3u);
}

TEST(ParticleBuffer, ReserveAndResizeKeepEveryPresentArrayInStep)
{
    ParticleBuffer buffer;
    // The arrays are enabled while the buffer is still empty, so Reserve has to find and grow them
    // itself.
    buffer.EnableCustomData(1);
    buffer.SetEmitAccumulatorCount(1);
    buffer.Reserve(64);
    EXPECT_EQ(buffer.GetCapacity(), 64u);
    EXPECT_EQ(buffer.customData[1][2].capacity(), 64u);
    // Sixteen bytes is the width of four floats, which fits the groups of four that the arrays are
    // filled in.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.emitAccumulator[0].data()) % 16, 0u);
    buffer.Reserve(32); // never shrinks
    EXPECT_EQ(buffer.GetCapacity(), 64u);
    buffer.Resize(5);
    buffer.customData[1][0][4] = 7.0f;
    buffer.Resize(5); // the same size: nothing changes
    EXPECT_EQ(buffer.customData[1][0][4], 7.0f);
    buffer.Resize(8);
    EXPECT_EQ(buffer.customData[1][0][4], 7.0f);
    // The slots added by growing from 5 to 8 start at zero, while the value in slot 4 survives.
    for (size_t i = 5; i < 8; ++i)
        EXPECT_EQ(buffer.customData[1][3][i], 0.0f);
    // Growing past the capacity grows every array to exactly the count.
    buffer.Resize(70);
    EXPECT_EQ(buffer.GetCapacity(), 70u);
    EXPECT_EQ(buffer.emitAccumulator[0].size(), 70u);
    EXPECT_EQ(buffer.agePercent.size(), 70u);
    // Arrays of properties that are off are left alone.
    EXPECT_EQ(buffer.size[0].size(), 0u);
    // A smaller accumulator count only lowers the count.
    buffer.SetEmitAccumulatorCount(0);
    EXPECT_EQ(buffer.emitAccumulatorCount, 0);
    // The array keeps its contents size, so lowering the count frees nothing.
    EXPECT_EQ(buffer.emitAccumulator[0].size(), 70u);
}

TEST(ParticleBuffer, CopyParticleMovesEveryPresentProperty)
{
    ParticleBuffer buffer;
    Filled(buffer, 4);
    buffer.EnableNoiseSum();
    buffer.EnableCustomData(0);
    buffer.EnableParentSeed();
    buffer.noiseSum[1][3] = 9.0f;
    buffer.customData[0][2][3] = 6.0f;
    buffer.parentSeed[3] = 77u;
    buffer.color[3] = 0x01020304u;
    // The destination comes first: slot 3 is copied onto slot 0, whose x size changes from 1 to 4.
    buffer.CopyParticle(0, 3);
    EXPECT_EQ(buffer.startSize[0][0], 4.0f);
    EXPECT_EQ(buffer.noiseSum[1][0], 9.0f);
    EXPECT_EQ(buffer.customData[0][2][0], 6.0f);
    EXPECT_EQ(buffer.parentSeed[0], 77u);
    EXPECT_EQ(buffer.color[0], 0x01020304u);
}
} // namespace

namespace
{
ParticleTrailPoint Point(float x)
{
    return ParticleTrailPoint{x, 0.0f, 0.0f, x};
}

// Writes count points into slot as the trail kernel records them (newest at head).
void Record(ParticleTrails& trails, uint64_t slot, int count, float first)
{
    const uint64_t ring = trails.GetRingSize();
    for (int k = 0; k < count; ++k)
    {
        // The head moves before the point is written. An empty ring has its head on the last
        // index, so the first point lands on index 0.
        trails.head[slot] = (trails.head[slot] + 1) % ring;
        trails.points[slot * ring + trails.head[slot]] = Point(first + k);
        // In a full ring the new point has just replaced the oldest one, so the start moves on and
        // the count stays.
        if (trails.count[slot] == ring)
            trails.start[slot] = (trails.start[slot] + 1) % ring;
        else
            ++trails.count[slot];
    }
}
} // namespace

TEST(ParticleBuffer, TrailSlotsOfNewParticlesStartEmptyAndGrowingKeepsHistory)
{
    ParticleBuffer buffer;
    Filled(buffer, 5);
    buffer.EnableTrails();
    ASSERT_EQ(buffer.trails.GetRingSize(), 4u);
    ASSERT_EQ(buffer.trails.GetCapacity(), 32u);
    // In a ring of four, points 14 and 15 overwrite 10 and 11, which leaves 14, 15, 12, 13 in
    // memory with the start at 2 and the head at 1.
    Record(buffer.trails, 2, 6, 10.0f); // the ring wrapped: points 12..15 remain, oldest first

    buffer.Resize(5); // no change
    buffer.Resize(8);
    for (size_t i = 5; i < 8; ++i)
    {
        // A head of 3 is the empty state for a ring of four: the next point goes to index 0.
        EXPECT_EQ(buffer.trails.head[i], 3u) << i;
        EXPECT_EQ(buffer.trails.start[i], 0u) << i;
        EXPECT_EQ(buffer.trails.count[i], 0u) << i;
    }

    // Doubling the ring re-lays the points of every slot in age order from the slot's start.
    buffer.trails.Resize(buffer.GetCapacity(), 8);
    EXPECT_EQ(buffer.trails.count[2], 4u);
    EXPECT_EQ(buffer.trails.start[2], 0u);
    EXPECT_EQ(buffer.trails.head[2], 3u);
    // Slot 2 now begins at point 2 * 8 = 16, and its points lie there as 12, 13, 14, 15 without
    // the wrap.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(buffer.trails.points[2 * 8 + j].x, 12.0f + j) << j;
    EXPECT_EQ(buffer.trails.head[0], 7u); // an empty ring of the new size

    // Growing the buffer grows the rings and keeps their size and their points.
    buffer.Reserve(64);
    EXPECT_EQ(buffer.trails.GetCapacity(), 64u);
    EXPECT_EQ(buffer.trails.GetRingSize(), 8u);
    EXPECT_EQ(buffer.trails.points[2 * 8 + 3].x, 15.0f);
    // Slot 40 exists only since the capacity grew, and it must start as an empty ring of the
    // current size.
    EXPECT_EQ(buffer.trails.head[40], 7u);

    // Removing particle 2 by moving the last onto it moves the trail too.
    buffer.CopyParticle(2, 7);
    // Slot 7 had no points, so the four points of slot 2 must not remain visible.
    EXPECT_EQ(buffer.trails.count[2], 0u);
    buffer.CopyParticle(7, 0);
    Record(buffer.trails, 0, 1, 1.0f);
    buffer.CopyParticle(3, 0);
    EXPECT_EQ(buffer.trails.count[3], 1u);
    // Both the points and the head must be copied, since the head says where in slot 3 the newest
    // point lies.
    EXPECT_EQ(buffer.trails.points[3 * 8 + buffer.trails.head[3]].x, 1.0f);
}

TEST(ParticleBuffer, LightAndTriggerBits)
{
    ParticleBuffer buffer;
    Filled(buffer, 6);
    buffer.EnableLightBits();
    EXPECT_EQ(buffer.lightBits.GetSize(), 32u); // the capacity
    buffer.lightBits.Set(5, true);
    buffer.CopyParticle(1, 5);
    EXPECT_TRUE(buffer.lightBits.Get(1));
    // Light bits cover the capacity, so Reserve has to enlarge them and keep the bits already set.
    buffer.Reserve(64);
    EXPECT_EQ(buffer.lightBits.GetSize(), 64u);
    EXPECT_TRUE(buffer.lightBits.Get(5));

    buffer.SetTriggerBitsEnabled(true);
    EXPECT_TRUE(buffer.hasTriggerBits);
    EXPECT_EQ(buffer.triggerBits.GetSize(), 6u); // the live count
    buffer.triggerBits.Set(4, true);
    buffer.triggerBits.Set(0, true);
    buffer.SetTriggerBitsEnabled(true); // no change: the bits stay
    EXPECT_TRUE(buffer.triggerBits.Get(4));
    // Trigger state is not moved with a particle, and a written record starts outside.
    buffer.CopyParticle(2, 4);
    // Bit 4 was set and slot 4 was copied onto slot 2, yet bit 2 stays clear.
    EXPECT_FALSE(buffer.triggerBits.Get(2));
    ParticleSystemParticle p = Record(1.0f, 1.0f);
    buffer.WriteRecords(&p, 1, 4);
    // Writing one record clears the bit of its own slot and leaves bit 0 set.
    EXPECT_FALSE(buffer.triggerBits.Get(4));
    EXPECT_TRUE(buffer.triggerBits.Get(0));
    // Bit sets only grow.
    buffer.Resize(10);
    EXPECT_EQ(buffer.triggerBits.GetSize(), 10u);
    buffer.Resize(3);
    EXPECT_EQ(buffer.triggerBits.GetSize(), 10u);
    // Turning the bits off gives up the storage too, unlike shrinking the particle count.
    buffer.SetTriggerBitsEnabled(false);
    EXPECT_EQ(buffer.triggerBits.GetSize(), 0u);
    EXPECT_EQ(buffer.triggerBits.GetWordCount(), 0u);
}

TEST(ParticleBuffer, CollisionEventsAndTriggerListsStayWithTheirSlots)
{
    ParticleBuffer buffer;
    Filled(buffer, 4);
    buffer.recordCollisionEvents = true;
    // Every event has its own pair of ids, so the last one can be checked: 10 + 39 = 49 and 20 +
    // 39 = 59.
    for (int i = 0; i < 40; ++i)
        buffer.collisionEvents.push_back(
            ParticleCollisionEvent(Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(0, -2, 0), 10 + i, 20 + i));
    ASSERT_EQ(buffer.collisionEvents.size(), 40u);
    EXPECT_EQ(buffer.collisionEvents[39].colliderInstanceID, 49);
    EXPECT_EQ(buffer.collisionEvents[39].componentInstanceID, 59);
    EXPECT_EQ(buffer.collisionEvents[0].normal, Vector3f(0, 1, 0));
    buffer.triggerLists[ParticleBuffer::kTriggerEnter].push_back(3);
    buffer.CopyParticle(0, 3);
    // Events and list entries are separate from the particle slots, so neither the copy nor the
    // smaller count may add, move or drop any of them.
    buffer.Resize(2);
    EXPECT_EQ(buffer.collisionEvents.size(), 40u);
    EXPECT_EQ(buffer.triggerLists[ParticleBuffer::kTriggerEnter].size(), 1u);
}
