/*
 * Gives flagged particles real-time lights and offers them to the cameras. FlagNewParticles
 * decides at birth which particles are lit, RefreshTemplate takes a reference to the user's light
 * data, UpdateLights writes one record per flagged particle from that data, and
 * AppendVisibleLights hands the records to a camera's culling. RefreshTemplate has to run before
 * UpdateLights, which builds nothing without a template. Records travel between m_Active and
 * m_Free, and their reference count tells whether a camera still uses them.
 */
#include "Modules/ParticleSystem/Modules/LightsModule.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Both draws of a particle start from the same seed, so range and intensity each need a key of
// their own.
constexpr uint32_t kLightRangeKey = 0xAAA0982Au;
constexpr uint32_t kLightIntensityKey = 0x5B5B290Au;

// A stored reference that names an object of another class (damaged data) resolves to no light.
Light* ResolveLight(const PPtr<Light>& reference)
{
    const int32_t id = reference.GetInstanceID();
    Object* object = id != 0 ? PPtrToObject(id) : nullptr;
    return object != nullptr && object->Is<Light>() ? static_cast<Light*>(object) : nullptr;
}

// Channel 0 is the lowest byte and channel 3, the alpha, the highest: 0x80FF0000 gives 0 for
// channels 0 and 1, 1.0 for channel 2 and 128 / 255, about 0.502, for channel 3.
float ChannelOf(uint32_t color, int channel)
{
    return float((color >> (8 * channel)) & 0xFFu) / 255.0f;
}
} // namespace

LightsModule::LightsModule(MemLabelId label)
    : rangeCurve(label), intensityCurve(label), m_Label(label), m_Active(label), m_Free(label)
{
    SetDefaults();
}

// The record lists start empty and the template null because the module releases each pointer it
// holds once; copying the pointers without adding references would release them twice. The mesh
// flag also falls back to false until SetMeshParticles is called on the copy.
LightsModule::LightsModule(const LightsModule& other)
    : ParticleSystemModule(other), light(other.light), ratio(other.ratio), randomDistribution(other.randomDistribution),
      color(other.color), range(other.range), intensity(other.intensity), rangeCurve(other.rangeCurve),
      intensityCurve(other.intensityCurve), maxLights(other.maxLights), emissionAccumulator(other.emissionAccumulator),
      m_Label(other.m_Label), m_Active(other.m_Label), m_Free(other.m_Label)
{
    std::memcpy(randomState, other.randomState, sizeof(randomState));
}

LightsModule::~LightsModule()
{
    ReleaseAllLights();
}

void LightsModule::SetDefaults()
{
    enabled = false;
    ratio = 0.0f;
    randomDistribution = color = range = intensity = true;
    rangeCurve.Reset(kMinMaxStateScalar, 1.0f);
    intensityCurve.Reset(kMinMaxStateScalar, 1.0f);
    maxLights = 20;
    emissionAccumulator = 0.0f;
    // The constructor comes through here too; the template is then null and both lists are empty,
    // so the releases do nothing.
    if (m_Template != nullptr)
    {
        m_Template->Release();
        m_Template = nullptr;
    }
    // With the id back at 0, the next light that RefreshTemplate resolves counts as a new one.
    m_TemplateLightID = 0;
    ReleaseLightList(m_Active);
    ReleaseLightList(m_Free);
    m_FirstBuilt = 0;
}

template <class TransferFunction>
void LightsModule::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields, which matters to a transfer that
    // reads by position.
    TransferEnabled(transfer);
    TransferFloat01(ratio, transfer, "ratio");
    transfer.Transfer(light, "light");
    // The four switches are not aligned one by one: together they end on a 4-byte boundary.
    transfer.Transfer(randomDistribution, "randomDistribution");
    transfer.Transfer(color, "color");
    transfer.Transfer(range, "range");
    transfer.Transfer(intensity, "intensity");
    TransferMinMaxCurveNonNegative(rangeCurve, transfer, "rangeCurve");
    TransferMinMaxCurveNonNegative(intensityCurve, transfer, "intensityCurve");
    TransferIntNonNegative(maxLights, transfer, "maxLights");
}

// Each word follows from the one before it, modulo 2^32, so a single seed fills the whole state.
// Seed 0 gives 0, 1, 1812433254 and 1900727103, the same values the header starts with. A word of
// 0 is followed by 1, so the state is not all zeros, from which an xorshift generator could never
// leave.
void LightsModule::SeedRandom(uint32_t seed)
{
    randomState[0] = seed;
    randomState[1] = randomState[0] * 1812433253u + 1u;
    randomState[2] = randomState[1] * 1812433253u + 1u;
    randomState[3] = randomState[2] * 1812433253u + 1u;
    emissionAccumulator = 0.0f;
}

void LightsModule::FlagNewParticles(ParticleBuffer& particles, size_t first, size_t count)
{
    if (!particles.hasLightBits)
        particles.EnableLightBits();
    // The walk goes from first to the end of the buffer, so the bit set must cover every particle
    // before the first Set. Particles beyond count get a bit as well: a random draw in random
    // mode, a cleared bit in regular mode.
    const size_t total = particles.GetParticleCount();
    particles.lightBits.Grow(total);
    // Scales a 23-bit draw to the range 0 to 1 with both ends included: 0x7FFFFF times this step
    // rounds to 1.0, so a ratio of 1 lights every particle drawn.
    const float kStep = std::bit_cast<float>(0x34000001u); // 1.1920930e-7
    for (size_t i = first, visited = 0; i < total; ++i, ++visited)
    {
        bool lit = false;
        if (randomDistribution)
        {
            // A draw can be exactly 0 and would pass the <= test, so a ratio of 0 has to be ruled
            // out first. The generator does not advance in that case.
            if (ratio != 0.0f)
            {
                // One xorshift128 step: the oldest word is mixed into the newest and the others
                // move down one place, so the fresh value is in s[3].
                uint32_t* s = randomState;
                const uint32_t t = s[0] ^ (s[0] << 11);
                s[0] = s[1];
                s[1] = s[2];
                s[2] = s[3];
                s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
                lit = float(s[3] & 0x7FFFFFu) * kStep <= ratio;
            }
        }
        else if (visited < count)
        {
            // Regular spacing: at ratio 0.25 the sum reaches 1.0 on the fourth particle, which is
            // lit, and starts again from 0. The remainder stays in the member, so the spacing
            // continues across emissions of only a few particles.
            emissionAccumulator += ratio;
            if (emissionAccumulator >= 1.0f)
            {
                lit = true;
                emissionAccumulator -= 1.0f;
            }
        }
        particles.lightBits.Set(i, lit);
    }
}

float LightsModule::GetTemplateReach() const
{
    return m_Template != nullptr ? m_Template->GetReach() : 1.0f;
}

// The reference is taken anew on each call, even for an unchanged light. If no light resolves, the
// template stays null, while the records and the remembered id are kept for the same light's
// return.
void LightsModule::RefreshTemplate()
{
    if (m_Template != nullptr)
    {
        m_Template->Release();
        m_Template = nullptr;
    }
    Light* source = ResolveLight(light);
    if (source == nullptr || source->GetSharedLightData() == nullptr)
        return;
    m_Template = source->GetSharedLightData();
    // Holding a reference keeps the data alive while the update job reads it.
    m_Template->AddRef();
    if (source->GetInstanceID() != m_TemplateLightID)
    {
        // Records copied from another light are of no further use.
        ReleaseLightList(m_Active);
        ReleaseLightList(m_Free);
        m_FirstBuilt = 0;
        m_TemplateLightID = source->GetInstanceID();
    }
}

void LightsModule::UpdateLights(const ParticleSystem& system, const ParticleBuffer& p, size_t begin, size_t end)
{
    // Comes before the early return so that records of the previous update stop being offered even
    // when there is no template or no particle has light bits.
    RecycleReleasedLights();
    if (m_Template == nullptr || !p.hasLightBits)
        return;
    const SharedLightData& source = *m_Template;
    const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    const ParticleRuntimeState& state = system.GetRuntimeState();
    // Particles are in simulation space: world space needs nothing, the local and custom spaces
    // their simulation-to-world matrix.
    const Matrix4x4f& M = settings.moveWithTransform == kParticleSystemSimulationSpaceWorld ? Matrix4x4f::identity
                                                                                              : state.simulationToWorld;
    const Vector3f& scale = state.emitterScale;
    // The cube root of the volume turns an uneven scale into one factor: (1, 1, 8) gives 2. The
    // absolute value is needed because pow of a negative base with this exponent is not a number,
    // which a mirrored emitter would cause. The lower bound keeps the factor above zero.
    const float s = std::max(1e-5f, std::pow(std::fabs(scale.x * scale.y * scale.z), 0.33333334f));
    // Mesh particles with separate x, y and z sizes size their lights by the cube root of their
    // volume.
    const bool meshMode = m_MeshParticles && p.has3DSize;
    const ParticleSystemModules& modules = system.GetModules();
    // The drawn colour is used for the light's colour and, through its alpha, for its intensity;
    // with both switches off the two colour modules need not be evaluated.
    const bool tinted = (color || intensity) && (modules.color.enabled || modules.colorBySpeed.enabled);
    const bool point = source.m_Type == kLightPoint;
    const float baseRange =
        source.m_Type == kLightRectangle || source.m_Type == kLightDisc ? source.GetAreaRange() : source.m_Range;
    end = std::min(end, p.GetParticleCount());
    for (size_t i = begin; i < end; ++i)
    {
        if (!p.lightBits.Get(i))
            continue;
        SharedLightData* record = nullptr;
        if (!m_Free.empty())
        {
            record = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            // A new record starts as a full copy of the template and gets an instance id of its
            // own, which it keeps when it is later reused from the free list.
            record = TEVRA_NEW(SharedLightData, kMemParticles)(source, kMemParticles);
            record->m_LightInstanceID = AllocateRuntimeInstanceID();
        }
        m_Active.push_back(record);

        const Vector3f position = M.MultiplyPoint3(Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]));
        Matrix4x4f world;
        // A point light shines the same in all directions, so the rotation is worked out for the
        // other types only.
        if (point)
            world.SetTranslate(position);
        else
        {
            Vector3f d(p.velocity[0][i] + p.animatedVelocity[0][i], p.velocity[1][i] + p.animatedVelocity[1][i],
                       p.velocity[2][i] + p.animatedVelocity[2][i]);
            const float length = Magnitude(d);
            // A particle that is practically at rest has no direction to normalise and points
            // along x of the simulation space instead.
            d = length > 1e-5f ? d / length : Vector3f(1.0f, 0.0f, 0.0f);
            const Vector3f forward = M.MultiplyVector3(d);
            Quaternionf q = Quaternionf::identity();
            // A forward direction along the y axis cannot be combined with y as up; the second
            // attempt uses x as up.
            if (!LookRotationToQuaternion(forward, Vector3f(0.0f, 1.0f, 0.0f), q))
                LookRotationToQuaternion(forward, Vector3f(1.0f, 0.0f, 0.0f), q);
            world.SetTR(position, q);
        }
        Matrix4x4f inverse;
        InvertAffineMatrix(world, inverse);
        // The matrix holds only translation and rotation. The emitter's scale reaches the light
        // through its range below.
        record->SetTransform(world, inverse);

        // With an inverse lifetime of 0.2 and an age of 40 percent, the lifetime is 5, the
        // remaining time 3 and t is 0.4.
        const float startLifetime = 1.0f / p.invStartLifetime[i];
        const float remaining = startLifetime * (1.0f - p.agePercent[i] / 100.0f);
        const float t = startLifetime != 0.0f ? (startLifetime - remaining) / startLifetime : 0.0f;
        const uint32_t seed = p.randomSeed[i];
        // The particle's seed does not change with t, so it keeps its place between the two curves
        // or scalars for life and the light does not flicker from update to update.
        const float R = rangeCurve.Evaluate(t, ParticleSeedRandom(seed, kLightRangeKey, 1));
        const float I = intensityCurve.Evaluate(t, ParticleSeedRandom(seed, kLightIntensityKey, 1));

        // The particle's colour as drawn: through colour over lifetime and colour by speed.
        uint32_t c = p.color[i];
        if (tinted)
        {
            // Colour over lifetime is applied first and colour by speed works on its result. The
            // copies between uint32_t and ColorRGBA32 keep the bytes as they are.
            ParticleSystemParticle particle;
            p.ReadRecords(&particle, 1, i);
            ColorRGBA32 drawn;
            std::memcpy(&drawn, &c, sizeof drawn);
            if (modules.color.enabled)
                modules.color.UpdateSingle(particle, drawn);
            if (modules.colorBySpeed.enabled)
                modules.colorBySpeed.EvaluateParticle(particle, drawn);
            std::memcpy(&c, &drawn, sizeof c);
        }
        record->m_Color = color ? ColorRGBAf(ChannelOf(c, 0), ChannelOf(c, 1), ChannelOf(c, 2), ChannelOf(c, 3))
                                : source.m_Color;
        record->m_Intensity = I * source.m_Intensity;
        // Alpha is the top byte: 51 leaves a fifth of the intensity. It comes from the drawn
        // colour even when the light keeps the template's own colour.
        if (intensity)
            record->m_Intensity = record->m_Intensity * float((c >> 24) & 0xFFu) / 255.0f;

        float base = baseRange;
        if (range)
        {
            // Current sizes are used where the buffer has them, start sizes otherwise. Separate
            // sizes are reduced to one: x 2 and y 8 give sqrt(16) = 4, while for meshes 2, 4 and 8
            // give the cube root of 64, also 4.
            float z = p.hasSize ? p.size[0][i] : p.startSize[0][i];
            if (p.has3DSize)
            {
                z *= p.hasSize ? p.size[1][i] : p.startSize[1][i];
                const float sizeZ = p.hasSize ? p.size[2][i] : p.startSize[2][i];
                z = meshMode ? std::pow(z * sizeZ, 0.33333334f) : std::sqrt(z);
            }
            base = z * base;
        }
        // An emitter scale of 2, a curve value of 0.5, a size of 3 and a template range of 10 make
        // (2 * 0.5) * (3 * 10) = 30.
        record->m_Range = (s * R) * base;

        // A reused record still carries the values of an earlier update, so the template's
        // settings are written again every time. A further setting that should follow changes of
        // the light has to be copied here as well.
        record->m_Type = source.m_Type;
        record->m_CullingMask = source.m_CullingMask;
        record->m_SpotAngle = source.m_SpotAngle;
        record->m_Shadows = source.m_Shadows;
        record->m_Cookie = source.m_Cookie;
        record->m_HasCookie = source.m_HasCookie;
        record->m_CookieTextureID = source.m_CookieTextureID;
        record->m_DrawHalo = source.m_DrawHalo;
        record->m_ColorTemperature = source.m_ColorTemperature;
        record->m_UseColorTemperature = source.m_UseColorTemperature;
        record->m_BounceIntensity = source.m_BounceIntensity;
    }
}

void LightsModule::AppendVisibleLights(const LightCullingListenerState& state, dynamic_array<ActiveLight>& lights,
                                       uint64_t& counter, int32_t type)
{
    // UpdateLights gives every record the template's type and culling mask, so one test of the
    // template can turn away the whole list.
    if (m_Template == nullptr || m_Template->m_Type != type || !IsLightRelevant(*m_Template, state.cullingMask))
        return;
    int32_t walked = 0;
    // Records of earlier updates that a camera still holds show where their particles were.
    for (size_t i = m_FirstBuilt; i < m_Active.size(); ++i)
    {
        SharedLightData* record = m_Active[i];
        // The limit counts records walked in this call, so each call starts with the full
        // maxLights.
        if (walked >= maxLights)
            break;
        ++walked;
        // A light too small or too dim to see still takes its place among the offered.
        if (record->m_Range < 1e-6f || record->m_Intensity < 1e-6f)
            continue;
        record->UpdateRenderData();
        if (AppendListenerLight(state, *record, lights))
            ++counter;
    }
}

// A count of 1 is the module's own reference. Held records are packed to the front in their old
// order; kept never exceeds i, so no unread entry is overwritten. Counts of 1, 2, 1 and 3 leave
// two records active, two free and m_FirstBuilt at 2, behind which UpdateLights appends.
void LightsModule::RecycleReleasedLights()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Active.size(); ++i)
    {
        SharedLightData* record = m_Active[i];
        if (record->GetRefCount() == 1)
            m_Free.push_back(record);
        else
            m_Active[kept++] = record;
    }
    m_Active.resize_uninitialized(kept);
    m_FirstBuilt = kept;
}

void LightsModule::ReleaseAllLights()
{
    if (m_Template != nullptr)
    {
        m_Template->Release();
        m_Template = nullptr;
    }
    ReleaseLightList(m_Active);
    ReleaseLightList(m_Free);
    m_FirstBuilt = 0;
}

// Gives up only the module's reference; a record that a camera still holds lives on until that is
// released too.
void LightsModule::ReleaseLightList(dynamic_array<SharedLightData*>& list)
{
    for (SharedLightData* record : list)
        record->Release();
    list.clear();
}

// Transfer is a template whose body is in this .cpp, so its instantiations have to be made here.
PARTICLE_INSTANTIATE_TRANSFER(LightsModule)
