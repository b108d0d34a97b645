/*
 * Keeps a system's particles as parallel arrays and converts between them and whole-particle
 * records. A property is present when its flag is on, and the enabling methods set that flag and
 * fill its arrays to match the current count and capacity. Growing, resizing and copying go
 * through one visitor over the present arrays, so that slot i means the same particle in each of
 * them. The first position array stands for them all: its size is the live count and its capacity
 * the buffer's capacity. Records are written into existing slots, so Resize has to make room
 * before WriteRecords runs.
 */
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Slots an enabling operation initialises: the live particles in whole groups of four, as far as
// the capacity reaches.
size_t InitialisedSlots(size_t count, size_t capacity)
{
    // Rounds up to a multiple of four: 5 particles give (5 + 3) & ~3 = 8 slots, and 8 stay 8. With
    // a capacity of only 6, those 5 particles give 6, so the fill never leaves the allocation. A
    // count of 0 gives 0.
    const size_t groups = (count + 3) & ~size_t{3};
    return groups < capacity ? groups : capacity;
}

// Gives a newly enabled array the same size and capacity as the others, then fills it. The fill
// goes through data() because it also covers slots past size(), which kernels working on groups of
// four load along with the live ones.
template <class Array, class Value>
void CreateArray(Array& array, size_t count, size_t capacity, Value value)
{
    array.reserve(capacity, true);
    array.resize_uninitialized(count);
    const size_t slots = InitialisedSlots(count, capacity);
    for (size_t i = 0; i < slots; ++i)
        array.data()[i] = value;
}

// Like CreateArray, but each slot takes its value from another array. The slot count is also
// bounded by the source's capacity, because the padding slots past the live count are read from
// the source as well as written here.
void CreateCopy(ParticleFloatArray& array, const ParticleFloatArray& source, size_t count, size_t capacity)
{
    array.reserve(capacity, true);
    array.resize_uninitialized(count);
    const size_t slots = InitialisedSlots(count, capacity < source.capacity() ? capacity : source.capacity());
    for (size_t i = 0; i < slots; ++i)
        array.data()[i] = source.data()[i];
}

// Turns a record's two lifetimes into the age the buffer stores: a start of 5 with 2 remaining
// gives (5 - 2) / 5 * 100 = 60.
float AgePercentOf(float startLifetime, float remainingLifetime)
{
    // Both cases would break the division below: 0 divides by zero, and infinity over infinity is
    // not a number. Such particles are stored with age 0.
    if (startLifetime == 0.0f || startLifetime == INFINITY)
        return 0.0f;
    // Just above 100, because a particle counts as dead only above 100; exactly 100 would still be
    // alive.
    if (remainingLifetime <= 0.0f)
        return 100.00001f;
    return (startLifetime - remainingLifetime) / startLifetime * 100.0f;
}
} // namespace

// The label passed in is kept for the object's own memory, and Release needs it to delete the
// buffer. The property arrays use kMemParticles whatever label is passed, and the trigger lists
// keep kMemDynamicArray.
ParticleBuffer::ParticleBuffer(MemLabelId label)
    : collisionEvents(kMemParticles),
      triggerLists{dynamic_array<int32_t>(kMemDynamicArray), dynamic_array<int32_t>(kMemDynamicArray),
                   dynamic_array<int32_t>(kMemDynamicArray), dynamic_array<int32_t>(kMemDynamicArray)},
      m_Label(label)
{
    // Every array carries the particle label, also while it owns no memory.
    auto labelAll = [](auto& array) { array.set_memory_label(kMemParticles); };
    for (int i = 0; i < 3; ++i)
    {
        for (ParticleFloatArray* group : {position, velocity, animatedVelocity, emitterVelocity, axisOfRotation,
                                          rotation, rotationalSpeed, startSize, size, noiseSum, noiseSample})
            labelAll(group[i]);
    }
    labelAll(color);
    labelAll(randomSeed);
    labelAll(parentSeed);
    labelAll(agePercent);
    labelAll(invStartLifetime);
    labelAll(speedModifier);
    for (ParticleFloatArray& array : emitAccumulator)
        labelAll(array);
    for (auto& stream : customData)
        for (ParticleFloatArray& array : stream)
            labelAll(array);
    labelAll(meshIndex);
}

// The label goes in twice: once for the allocation and once to the constructor, which stores it so
// that Release frees under the same label. The count starts at 1, so the caller owns the result
// without calling Retain.
ParticleBuffer* ParticleBuffer::Create(MemLabelId label)
{
    return TEVRA_NEW_ALIGNED(ParticleBuffer, label, 16)(label);
}

void ParticleBuffer::Retain()
{
    // Relaxed order is enough, since a caller must already hold a reference and the increment
    // publishes no other data.
    refCount.fetch_add(1, std::memory_order_relaxed);
}

void ParticleBuffer::Release(ParticleBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last owner. The
    // acquire and release order makes what other owners did before letting go visible to the
    // thread that destroys the buffer.
    if (buffer->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TEVRA_DELETE(buffer, buffer->m_Label);
}

// The single list of what is present. An array left out here would keep its old size when the
// count changes and its old value when a particle is copied, so a new property needs an entry
// under its flag. The visitor must accept float, uint32_t and int32_t arrays, which is why callers
// pass generic lambdas.
template <class Visit>
void ParticleBuffer::ForEachPresentArray(Visit visit)
{
    for (int i = 0; i < 3; ++i)
    {
        visit(position[i]);
        visit(velocity[i]);
        visit(animatedVelocity[i]);
        if (hasEmitterVelocity)
            visit(emitterVelocity[i]);
        if (hasAxisOfRotation)
            visit(axisOfRotation[i]);
        if (hasNoiseSum)
            visit(noiseSum[i]);
        if (hasNoiseSample)
            visit(noiseSample[i]);
    }
    // z always, x and y with three-component rotation.
    visit(rotation[2]);
    if (has3DRotation)
    {
        visit(rotation[0]);
        visit(rotation[1]);
    }
    if (hasRotationalSpeed)
    {
        visit(rotationalSpeed[2]);
        if (has3DRotation)
        {
            visit(rotationalSpeed[0]);
            visit(rotationalSpeed[1]);
        }
    }
    visit(startSize[0]);
    if (has3DSize)
    {
        visit(startSize[1]);
        visit(startSize[2]);
    }
    if (hasSize)
    {
        visit(size[0]);
        if (has3DSize)
        {
            visit(size[1]);
            visit(size[2]);
        }
    }
    if (hasSpeedModifier)
        visit(speedModifier);
    visit(color);
    visit(randomSeed);
    if (hasParentSeed)
        visit(parentSeed);
    visit(agePercent);
    visit(invStartLifetime);
    // Visits only the accumulators in use; one above the current count goes stale and is refilled
    // when the count rises again.
    for (int i = 0; i < emitAccumulatorCount; ++i)
        visit(emitAccumulator[i]);
    for (int s = 0; s < 2; ++s)
        if (hasCustomData[s])
            for (ParticleFloatArray& array : customData[s])
                visit(array);
    if (hasMeshIndex)
        visit(meshIndex);
}

void ParticleBuffer::Reserve(size_t count)
{
    // Testing one array is enough, since the enabling methods create theirs at this same capacity.
    if (position[0].capacity() >= count)
        return;
    ForEachPresentArray([count](auto& array) { array.reserve(count, true); });
    if (hasTrails)
        trails.Resize(count, -1);
    if (hasLightBits)
        lightBits.Grow(count);
    if (hasTriggerBits)
        triggerBits.Grow(count);
}

void ParticleBuffer::Resize(size_t count)
{
    // Read before the arrays change, because the count is the size of one of them. The loops
    // further down need the old value to find the new slots.
    const size_t old = GetParticleCount();
    if (count == old)
        return;
    ForEachPresentArray(
        [count](auto& array)
        {
            // Reserving the exact count first means the resize finds its room ready, and the
            // capacity follows what the caller asked for.
            if (array.capacity() < count)
                array.reserve(count, true);
            array.resize_uninitialized(count);
        });
    if (hasLightBits)
        lightBits.Grow(count);
    if (hasTriggerBits)
        triggerBits.Grow(count);
    if (hasTrails)
    {
        if (trails.GetCapacity() < count)
            trails.Resize(count, -1);
        // Runs only when growing. A slot may have belonged to a removed particle, whose trail must
        // not pass to the new one.
        for (size_t i = old; i < count; ++i)
            trails.EmptySlot(i);
    }
    // Of the property arrays, only custom data gets a value in new slots; the others hold
    // undefined contents until the caller writes them.
    for (int s = 0; s < 2; ++s)
        if (hasCustomData[s])
            for (ParticleFloatArray& array : customData[s])
                for (size_t i = old; i < count; ++i)
                    array[i] = 0.0f;
}

// Removing particle 2 of 10 is CopyParticle(2, 9) followed by Resize(9). The copy has to come
// first, while slot 9 is still within the arrays.
void ParticleBuffer::CopyParticle(size_t to, size_t from)
{
    ForEachPresentArray([to, from](auto& array) { array[to] = array[from]; });
    if (hasLightBits)
        lightBits.Set(to, lightBits.Get(from));
    if (hasTrails)
        trails.CopySlot(to, from);
}

// Fills slots first to first + count - 1, which must already exist. Values for properties that are
// not present are dropped. Noise, current size, speed modifier, parent seed and custom data are
// not touched.
void ParticleBuffer::WriteRecords(const ParticleSystemParticle* records, size_t count, size_t first)
{
    for (size_t n = 0; n < count; ++n)
    {
        const ParticleSystemParticle& p = records[n];
        const size_t i = first + n;
        const Vector3f* vectors[3] = {&p.position, &p.velocity, &p.animatedVelocity};
        ParticleFloatArray* targets[3] = {position, velocity, animatedVelocity};
        for (int v = 0; v < 3; ++v)
        {
            targets[v][0][i] = vectors[v]->x;
            targets[v][1][i] = vectors[v]->y;
            targets[v][2][i] = vectors[v]->z;
        }
        rotation[2][i] = p.rotation.z;
        if (has3DRotation)
        {
            rotation[0][i] = p.rotation.x;
            rotation[1][i] = p.rotation.y;
        }
        if (hasRotationalSpeed)
        {
            rotationalSpeed[2][i] = p.rotationalSpeed.z;
            if (has3DRotation)
            {
                rotationalSpeed[0][i] = p.rotationalSpeed.x;
                rotationalSpeed[1][i] = p.rotationalSpeed.y;
            }
        }
        if (hasAxisOfRotation)
        {
            axisOfRotation[0][i] = p.axisOfRotation.x;
            axisOfRotation[1][i] = p.axisOfRotation.y;
            axisOfRotation[2][i] = p.axisOfRotation.z;
        }
        if (hasEmitterVelocity)
        {
            emitterVelocity[0][i] = p.emitterVelocity.x;
            emitterVelocity[1][i] = p.emitterVelocity.y;
            emitterVelocity[2][i] = p.emitterVelocity.z;
        }
        startSize[0][i] = p.startSize.x;
        if (has3DSize)
        {
            startSize[1][i] = p.startSize.y;
            startSize[2][i] = p.startSize.z;
        }
        color[i] = p.color;
        randomSeed[i] = p.randomSeed;
        agePercent[i] = AgePercentOf(p.startLifetime, p.lifetime);
        // A start lifetime of 0 is stored as infinity and an infinite one as 0; ReadRecords
        // inverts again and gets the original back.
        invStartLifetime[i] = 1.0f / p.startLifetime;
        for (int a = 0; a < emitAccumulatorCount; ++a)
            emitAccumulator[a][i] = p.emitAccumulator[a];
        // The bit set never shrinks with the count, so a reused slot can still hold the bit of an
        // earlier particle.
        if (hasTriggerBits)
            triggerBits.Set(i, false);
        if (hasMeshIndex)
            meshIndex[i] = p.meshIndex;
    }
}

// The reverse of WriteRecords. Absent properties read as fixed defaults, so the record's vectors,
// mesh index and accumulators are filled either way.
void ParticleBuffer::ReadRecords(ParticleSystemParticle* records, size_t count, size_t first) const
{
    for (size_t n = 0; n < count; ++n)
    {
        ParticleSystemParticle& p = records[n];
        const size_t i = first + n;
        auto read3 = [i](const ParticleFloatArray* arrays) { return Vector3f(arrays[0][i], arrays[1][i], arrays[2][i]); };
        p.position = read3(position);
        p.velocity = read3(velocity);
        p.animatedVelocity = read3(animatedVelocity);
        p.emitterVelocity = hasEmitterVelocity ? read3(emitterVelocity) : Vector3f(0, 0, 0);
        p.axisOfRotation = hasAxisOfRotation ? read3(axisOfRotation) : Vector3f(0, 0, 1);
        p.rotation = has3DRotation ? read3(rotation) : Vector3f(0, 0, rotation[2][i]);
        if (!hasRotationalSpeed)
            p.rotationalSpeed = Vector3f(0, 0, 0);
        else
            p.rotationalSpeed = has3DRotation ? read3(rotationalSpeed) : Vector3f(0, 0, rotationalSpeed[2][i]);
        // With a single size axis, x stands for all three, so the record describes a uniform size.
        const float x = startSize[0][i];
        p.startSize = has3DSize ? read3(startSize) : Vector3f(x, x, x);
        p.color = color[i];
        p.randomSeed = randomSeed[i];
        p.startLifetime = 1.0f / invStartLifetime[i];
        // Undoes the age formula: an inverse of 0.2 and an age of 60 give a start of 5 and 5 * (1
        // - 0.6) = 2 remaining.
        p.lifetime = p.startLifetime * (1.0f - agePercent[i] * 0.01f);
        p.meshIndex = hasMeshIndex ? meshIndex[i] : -1;
        for (int a = 0; a < 2; ++a)
            p.emitAccumulator[a] = a < emitAccumulatorCount ? emitAccumulator[a][i] : 0.0f;
        // Taken from the buffer's own flags, so every record of one call gets the same value.
        p.flags = (has3DRotation ? kParticleFlag3DRotation : 0u) | (has3DSize ? kParticleFlag3DSize : 0u);
    }
}

void ParticleBuffer::EnableAxisOfRotation()
{
    if (hasAxisOfRotation)
        return;
    hasAxisOfRotation = true;
    const size_t count = GetParticleCount(), capacity = GetCapacity();
    CreateArray(axisOfRotation[0], count, capacity, 0.0f);
    CreateArray(axisOfRotation[1], count, capacity, 1.0f);
    CreateArray(axisOfRotation[2], count, capacity, 0.0f);
}

void ParticleBuffer::EnableRotationalSpeed()
{
    if (hasRotationalSpeed)
        return;
    hasRotationalSpeed = true;
    const size_t count = GetParticleCount(), capacity = GetCapacity();
    CreateArray(rotationalSpeed[2], count, capacity, 0.0f);
    // Together with the matching step in Enable3DRotation, this yields x and y speeds whichever of
    // the two is enabled first.
    if (has3DRotation)
    {
        CreateArray(rotationalSpeed[0], count, capacity, 0.0f);
        CreateArray(rotationalSpeed[1], count, capacity, 0.0f);
    }
}

void ParticleBuffer::Enable3DRotation()
{
    if (has3DRotation)
        return;
    has3DRotation = true;
    const size_t count = GetParticleCount(), capacity = GetCapacity();
    CreateArray(rotation[0], count, capacity, 0.0f);
    CreateArray(rotation[1], count, capacity, 0.0f);
    // The loop includes z, so a spin already stored there is overwritten as well.
    if (hasRotationalSpeed)
        for (ParticleFloatArray& array : rotationalSpeed)
            CreateArray(array, count, capacity, 0.0f);
}

void ParticleBuffer::Enable3DSize()
{
    if (has3DSize)
        return;
    has3DSize = true;
    const size_t count = GetParticleCount(), capacity = GetCapacity();
    CreateCopy(startSize[1], startSize[0], count, capacity);
    CreateCopy(startSize[2], startSize[0], count, capacity);
    // The current size must gain its axes too, because the visitor expects y and z of both sizes
    // once the flag is on.
    if (hasSize)
    {
        CreateCopy(size[1], size[0], count, capacity);
        CreateCopy(size[2], size[0], count, capacity);
    }
}

void ParticleBuffer::EnableSize()
{
    if (hasSize)
        return;
    hasSize = true;
    const size_t count = GetParticleCount(), capacity = GetCapacity();
    CreateArray(size[0], count, capacity, 0.0f);
    if (has3DSize)
    {
        CreateArray(size[1], count, capacity, 0.0f);
        CreateArray(size[2], count, capacity, 0.0f);
    }
}

void ParticleBuffer::EnableEmitterVelocity()
{
    if (hasEmitterVelocity)
        return;
    hasEmitterVelocity = true;
    for (ParticleFloatArray& array : emitterVelocity)
        CreateArray(array, GetParticleCount(), GetCapacity(), 0.0f);
}

void ParticleBuffer::EnableNoiseSum()
{
    if (hasNoiseSum)
        return;
    hasNoiseSum = true;
    for (ParticleFloatArray& array : noiseSum)
        CreateArray(array, GetParticleCount(), GetCapacity(), 0.0f);
}

void ParticleBuffer::EnableNoiseSample()
{
    if (hasNoiseSample)
        return;
    hasNoiseSample = true;
    for (ParticleFloatArray& array : noiseSample)
        CreateArray(array, GetParticleCount(), GetCapacity(), 0.0f);
}

void ParticleBuffer::EnableSpeedModifier()
{
    if (hasSpeedModifier)
        return;
    hasSpeedModifier = true;
    CreateArray(speedModifier, GetParticleCount(), GetCapacity(), 1.0f);
}

void ParticleBuffer::EnableParentSeed()
{
    if (hasParentSeed)
        return;
    hasParentSeed = true;
    CreateArray(parentSeed, GetParticleCount(), GetCapacity(), 0u);
}

void ParticleBuffer::EnableCustomData(int stream)
{
    // The range checks come first, so the flag array is never indexed with a bad stream number.
    if (stream < 0 || stream > 1 || hasCustomData[stream])
        return;
    hasCustomData[stream] = true;
    for (ParticleFloatArray& array : customData[stream])
        CreateArray(array, GetParticleCount(), GetCapacity(), 0.0f);
}

void ParticleBuffer::EnableMeshIndex()
{
    if (hasMeshIndex)
        return;
    hasMeshIndex = true;
    CreateArray(meshIndex, GetParticleCount(), GetCapacity(), int32_t{-1});
}

void ParticleBuffer::SetEmitAccumulatorCount(int count)
{
    // Clamps to 0 to 2: 5 becomes 2 and -3 becomes 0.
    count = count < 0 ? 0 : (count > 2 ? 2 : count);
    // Creates only the accumulators being added: going from 1 to 2 fills the second with 0 and
    // leaves the first running.
    for (int i = emitAccumulatorCount; i < count; ++i)
        CreateArray(emitAccumulator[i], GetParticleCount(), GetCapacity(), 0.0f);
    emitAccumulatorCount = count;
}

void ParticleBuffer::SetTriggerBitsEnabled(bool on)
{
    if (on == hasTriggerBits)
        return;
    hasTriggerBits = on;
    if (on)
        triggerBits.Reset(GetParticleCount());
    else
        triggerBits.Free();
}

// Has no early return, so calling it again clears the bits already set.
void ParticleBuffer::EnableLightBits()
{
    hasLightBits = true;
    lightBits.Reset(GetCapacity());
}

void ParticleBuffer::EnableTrails()
{
    hasTrails = true;
    // Sized by capacity rather than by count, so later particles find their slot until the buffer
    // itself grows.
    trails.Resize(GetCapacity(), -1);
}
