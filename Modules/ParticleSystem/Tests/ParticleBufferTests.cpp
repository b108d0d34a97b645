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
    ParticleBuffer* buffer = ParticleBuffer::Create(kMemParticles);
    EXPECT_EQ(buffer->GetParticleCount(), 0u);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    EXPECT_FALSE(buffer->hasSize || buffer->has3DRotation || buffer->hasMeshIndex);
    EXPECT_EQ(buffer->emitAccumulatorCount, 0);
    EXPECT_EQ(buffer->customData[1][3].get_memory_label(), kMemParticles);
    EXPECT_EQ(buffer->meshIndex.get_memory_label(), kMemParticles);
    buffer->Retain();
    EXPECT_EQ(buffer->GetRefCount(), 2);
    ParticleBuffer::Release(buffer);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    ParticleBuffer::Release(buffer); // the last owner frees it (LeakSanitizer checks the rest)
}

TEST(ParticleBuffer, AgeIsStoredAsAPercentOfTheStartLifetime)
{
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
        EXPECT_EQ(buffer.meshIndex[i], -1);
        // Three-component size copies x into y and z.
        EXPECT_EQ(buffer.startSize[1][i], static_cast<float>(i + 1));
        EXPECT_EQ(buffer.startSize[2][i], static_cast<float>(i + 1));
        EXPECT_EQ(buffer.size[2][i], 0.0f);
    }
    // The group of four past the live count is initialised too.
    EXPECT_EQ(buffer.axisOfRotation[1].data()[7], 1.0f);
    EXPECT_EQ(buffer.startSize[2].capacity(), 32u);
}

TEST(ParticleBuffer, ThreeComponentRotationRestartsEveryRotationalSpeed)
{
    ParticleBuffer buffer;
    Filled(buffer, 3);
    buffer.EnableRotationalSpeed();
    buffer.rotationalSpeed[2][1] = 4.0f;
    buffer.Enable3DRotation();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(buffer.rotationalSpeed[axis][1], 0.0f) << axis;
    EXPECT_EQ(buffer.rotation[0].size(), 3u);
}

TEST(ParticleBuffer, ReserveAndResizeKeepEveryPresentArrayInStep)
{
    ParticleBuffer buffer;
    buffer.EnableCustomData(1);
    buffer.SetEmitAccumulatorCount(1);
    buffer.Reserve(64);
    EXPECT_EQ(buffer.GetCapacity(), 64u);
    EXPECT_EQ(buffer.customData[1][2].capacity(), 64u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.emitAccumulator[0].data()) % 16, 0u);
    buffer.Reserve(32); // never shrinks
    EXPECT_EQ(buffer.GetCapacity(), 64u);
    buffer.Resize(5);
    buffer.customData[1][0][4] = 7.0f;
    buffer.Resize(5); // the same size: nothing changes
    EXPECT_EQ(buffer.customData[1][0][4], 7.0f);
    buffer.Resize(8);
    EXPECT_EQ(buffer.customData[1][0][4], 7.0f);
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
    buffer.CopyParticle(0, 3);
    EXPECT_EQ(buffer.startSize[0][0], 4.0f);
    EXPECT_EQ(buffer.noiseSum[1][0], 9.0f);
    EXPECT_EQ(buffer.customData[0][2][0], 6.0f);
    EXPECT_EQ(buffer.parentSeed[0], 77u);
    EXPECT_EQ(buffer.color[0], 0x01020304u);
}
} // namespace
