/*
 * Turns a stream list into blocks of per-particle values by walking the list on the outside and
 * the particles on the inside, so each stream is written as a column with a step of blockBytes.
 * One running offset, advanced by the stream's size, places both the values written here and the
 * room left for the vertex generators. Random values are drawn from the particle's seed with no
 * stored state, so they come out the same whenever the inputs do.
 */
#include "Modules/ParticleSystem/ParticleVertexStreams.h"
#include <cstring>
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include "Runtime/Logging/LogAssert.h"

uint32_t GetParticleStreamBytes(uint32_t stream)
{
    // Indexed by stream number. The sizes must agree with those UpdateVertexStreams adds up for
    // customBytes, and with what the writer below puts down: SizeXYZ, for one, is three floats and
    // 12 bytes.
    static const uint8_t kBytes[kParticleVertexStreamCount] = {
        0,  0,  0,  0,  8,  8,  8,  8,  4,  4,  12, 4,  4,  8,  12, 4,  12, 4,  12, 12, 4,  4,  4, 4,
        8,  12, 16, 4,  8,  12, 16, 4,  8,  12, 16, 4,  8,  12, 16, 4,  8,  12, 4,  8,  12, 4};
    return stream < uint32_t(kParticleVertexStreamCount) ? kBytes[stream] : 0;
}

int32_t GetParticleMeshIndex(uint32_t meshCount, const ParticleBuffer& particles, size_t index)
{
    // -1 means no stored index, and so leads to the draw from the seed. Other negative values
    // clamp to 0, and a stored 5 with 3 meshes gives 2.
    if (particles.hasMeshIndex && index < particles.meshIndex.size() && particles.meshIndex[index] != -1)
    {
        const int32_t stored = particles.meshIndex[index];
        if (meshCount == 0)
            return 0;
        return stored < 0 ? 0 : (uint32_t(stored) >= meshCount ? int32_t(meshCount - 1) : stored);
    }
    const uint32_t seed = index < particles.randomSeed.size() ? particles.randomSeed[index] : 0u;
    // The arithmetic wraps at 32 bits. The result depends on the seed alone, so a particle keeps
    // its mesh from frame to frame while the mesh count stays the same.
    const uint32_t x = seed - 1135456673u;
    const uint32_t w = x * 1790253981u + 1900727103u;
    const uint32_t t = x ^ (x << 11);
    const uint32_t r = t ^ w ^ (t >> 8) ^ (w >> 19);
    // The raw draw can be negative as an int32_t and is no index; callers with no meshes must
    // check the count first, as the mesh index stream does.
    return meshCount == 0 ? int32_t(r) : int32_t(r % meshCount);
}

namespace
{
// Added to the seed for the random streams; component c adds c more, so each component has its own
// key.
constexpr uint32_t kStreamRandomKey = 0x3FB09A55u;

// Values written unaligned at any 4-byte offset.
inline void Put(uint8_t* at, float value)
{
    std::memcpy(at, &value, 4);
}

// A missing or short array reads as 0 instead of past its end.
float ArrayValue(const ParticleFloatArray& array, size_t i)
{
    return i < array.size() ? array[i] : 0.0f;
}
} // namespace

void WriteParticleVertexStreams(const uint8_t* list, uint8_t* base, uint32_t blockBytes, bool threeAxisRotation,
                                const ParticleFrameParams& frame, uint32_t meshCount, const ParticleBuffer& p,
                                const ParticleRenderScratch& render, uint8_t** slots, bool gpuInstancing)
{
    for (int i = 0; i < kParticleVertexStreamCount; ++i)
        slots[i] = nullptr;
    const size_t count = p.GetParticleCount();
    uint32_t offset = 0;
    for (int entry = 0; entry < kMaxParticleVertexStreams; ++entry)
    {
        const uint32_t stream = list[entry];
        if (stream == kParticleVertexStreamEnd)
            break;
        // The offset stays put, so the streams that follow keep the places the layout gives them.
        if (stream > kParticleVertexStreamEnd)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, 0, "Unexpected Particle System vertex stream (%d)",
                                    int(stream));
            continue;
        }
        if (stream <= kParticleStreamColor)
        {
            slots[stream] = base;
            continue;
        }
        const bool filledByGenerator = (stream >= kParticleStreamUV0 && stream <= kParticleStreamUV3) ||
                                       stream == kParticleStreamCenter || stream == kParticleStreamCornerIndex ||
                                       stream == kParticleStreamVelocity || stream == kParticleStreamSpeed;
        // Only the room is reserved here. The slot points into particle 0's block; particle i's
        // value lies i * blockBytes further on.
        if (filledByGenerator)
        {
            slots[stream] = base + offset;
            // The slot is still set, but the next stream starts at the same offset.
            if (gpuInstancing && stream >= kParticleStreamUV0 && stream <= kParticleStreamUV3)
                continue; // the mesh's own vertices carry them
            offset += GetParticleStreamBytes(stream);
            continue;
        }
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t* at = base + offset + i * blockBytes;
            // Seeds, ages and inverse lifetimes are read without a size check, so those arrays
            // must cover every particle.
            const uint32_t seed = p.randomSeed[i];
            // Takes the current size when there is one, else the start size. Without 3D size axis
            // 0 serves all three, so a uniform size of 2 writes 2, 2, 2.
            auto sizeAxis = [&](int axis) {
                const ParticleFloatArray* arrays = p.hasSize ? p.size : p.startSize;
                if (!p.has3DSize)
                    axis = 0;
                return ArrayValue(arrays[axis], i);
            };
            switch (stream)
            {
            case kParticleStreamFrameBlend:
            case kParticleStreamFrameIndex:
            {
                // frames holds a fraction of the sheet: 0.3 with 8 frames gives 2.4. The index
                // stream gets 2.4 unrounded, the blend stream the 0.4 behind the point.
                const float f = render.frames != nullptr ? render.frames[i] * frame.frameCount : 0.0f;
                Put(at, stream == kParticleStreamFrameIndex ? f : f - float(int32_t(f)));
                break;
            }
            case kParticleStreamSizeX:
            case kParticleStreamSizeXY:
            case kParticleStreamSizeXYZ:
                // The distance from the X stream is the last component to write, so the enum must
                // keep X, XY, XYZ in a row. The random, custom and noise cases rely on the same
                // order.
                for (uint32_t c = 0; c <= stream - kParticleStreamSizeX; ++c)
                    Put(at + 4 * c, sizeAxis(int(c)));
                break;
            case kParticleStreamRotation:
                Put(at, ArrayValue(p.rotation[2], i));
                break;
            case kParticleStreamRotation3D:
                // x and y need both the caller's flag and 3D rotation in the buffer; z is written
                // either way.
                Put(at, threeAxisRotation && p.has3DRotation ? ArrayValue(p.rotation[0], i) : 0.0f);
                Put(at + 4, threeAxisRotation && p.has3DRotation ? ArrayValue(p.rotation[1], i) : 0.0f);
                Put(at + 8, ArrayValue(p.rotation[2], i));
                break;
            case kParticleStreamRotationSpeed:
                Put(at, p.hasRotationalSpeed ? ArrayValue(p.rotationalSpeed[2], i) : 0.0f);
                break;
            case kParticleStreamRotationSpeed3D:
            {
                const bool xy = p.hasRotationalSpeed && threeAxisRotation && p.has3DRotation;
                Put(at, xy ? ArrayValue(p.rotationalSpeed[0], i) : 0.0f);
                Put(at + 4, xy ? ArrayValue(p.rotationalSpeed[1], i) : 0.0f);
                Put(at + 8, p.hasRotationalSpeed ? ArrayValue(p.rotationalSpeed[2], i) : 0.0f);
                break;
            }
            case kParticleStreamNormalizedAge:
                Put(at, p.agePercent[i] * 0.01f);
                break;
            case kParticleStreamInverseStartLifetime:
                Put(at, p.invStartLifetime[i]);
                break;
            case kParticleStreamFixedRandomX:
            case kParticleStreamFixedRandomXY:
            case kParticleStreamFixedRandomXYZ:
            case kParticleStreamFixedRandomXYZW:
                // The keys do not involve the age, so the values hold for the particle's whole
                // life, and the X stream equals the first component of XYZW.
                for (uint32_t c = 0; c <= stream - kParticleStreamFixedRandomX; ++c)
                    Put(at + 4 * c, ParticleRenderRandom(seed + kStreamRandomKey + c));
                break;
            case kParticleStreamAgeRandomX:
            case kParticleStreamAgeRandomXY:
            case kParticleStreamAgeRandomXYZ:
            case kParticleStreamAgeRandomXYZW:
            {
                // The age moves the key, so the values change as the particle ages: 12.5 percent
                // adds 1250000. At age 0 they equal the fixed random ones. Going through int64_t
                // keeps a negative product defined; it then wraps.
                const uint32_t s = uint32_t(int64_t(p.agePercent[i] * 100000.0f)) + seed;
                for (uint32_t c = 0; c <= stream - kParticleStreamAgeRandomX; ++c)
                    Put(at + 4 * c, ParticleRenderRandom(s + kStreamRandomKey + c));
                break;
            }
            case kParticleStreamCustom1X:
            case kParticleStreamCustom1XY:
            case kParticleStreamCustom1XYZ:
            case kParticleStreamCustom1XYZW:
            case kParticleStreamCustom2X:
            case kParticleStreamCustom2XY:
            case kParticleStreamCustom2XYZ:
            case kParticleStreamCustom2XYZW:
            {
                const int set = stream >= kParticleStreamCustom2X ? 1 : 0;
                const uint32_t first = set == 0 ? kParticleStreamCustom1X : kParticleStreamCustom2X;
                // Each custom set has its own flag; a set without data writes zeros, so the block
                // is filled all the same.
                for (uint32_t c = 0; c <= stream - first; ++c)
                    Put(at + 4 * c, p.hasCustomData[set] ? ArrayValue(p.customData[set][c], i) : 0.0f);
                break;
            }
            case kParticleStreamNoiseAccumulatedX:
            case kParticleStreamNoiseAccumulatedXY:
            case kParticleStreamNoiseAccumulatedXYZ:
                for (uint32_t c = 0; c <= stream - kParticleStreamNoiseAccumulatedX; ++c)
                    Put(at + 4 * c, p.hasNoiseSum ? ArrayValue(p.noiseSum[c], i) : 0.0f);
                break;
            case kParticleStreamNoiseCurrentX:
            case kParticleStreamNoiseCurrentXY:
            case kParticleStreamNoiseCurrentXYZ:
                for (uint32_t c = 0; c <= stream - kParticleStreamNoiseCurrentX; ++c)
                    Put(at + 4 * c, p.hasNoiseSample ? ArrayValue(p.noiseSample[c], i) : 0.0f);
                break;
            case kParticleStreamMeshIndex:
                Put(at, meshCount != 0 ? float(GetParticleMeshIndex(meshCount, p, i)) : 0.0f);
                break;
            default:
                break;
            }
        }
        // Advances once per stream, after all particles, and also when there are none, so the
        // slots of later streams do not depend on the count.
        offset += GetParticleStreamBytes(stream);
    }
}
