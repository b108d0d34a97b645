/*
 * Turns the scene's lights into kit light commands and sends only what differs from the lights
 * already sent. Lights come in by two routes: raw records passed to UpdateLights, and engine
 * lights that SetLights converts and keeps until it is called again or cleared. UpdateLights
 * merges both by hash key, removes stale lights from the kit and queues new ones, so a light whose
 * key changes is removed and added afresh. The falloff tables these lights need are cached by kind
 * and range, counted by reference, and pruned at the end of an update.
 */
#include "Runtime/GI/Enlighten/EnlightenLights.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Lights/LightFalloff.h"
#include "Runtime/Camera/Lights/LightFalloffTable.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GI/Enlighten/LightGIHash.h"
#include "Runtime/GI/Enlighten/SceneLights.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// Normalised distances the table entries sample; entries 0, 1 and 15 are fixed.
constexpr float kGIFalloffSamples[16] = {1.0f,        1.0f,        0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f,
                                         0.32732683f, 0.2857143f,  0.25f,       0.21821789f, 0.18898223f, 0.1611646f,
                                         0.13363062f, 0.10482848f, 0.07142857f, 0.0f};
// Lower limit for the squared distances, which keeps the divisions finite. With range 0, kind 1
// yields 1 / 0.0001 = 10000 in place of infinity.
constexpr float kGIFalloffMinimum = 1e-4f;
constexpr float kGILightsPi = 3.1415927f;

// The hash's present value is the seed and is overwritten with the result, so successive calls
// chain and their order matters to the key.
void GILightsHashInto(Hash128& hash, const void* bytes, size_t size)
{
    SpookyHash::Hash128(bytes, size, &hash.hashData.u64[0], &hash.hashData.u64[1]);
}

// The command carries the table's values: the kit never reads the engine's table later.
void GILightsCopyFalloff(const TevraInputLightFalloffTable& table, Enlighten::InputLightFalloffTable& to)
{
    if (table.GetTable() != nullptr)
        memcpy(to.m_Values, table.GetTable(), sizeof(to.m_Values));
}

// Spot and point lights share a position, a range, a shape and a falloff table besides their
// colour, and go to the kit with the same flags.
template <class KitLight>
void GILightsFillLocalCommand(Enlighten::UpdateLightCommandGeneric<KitLight>& command, const KitLightRecord& light,
                              const TevraInputLightFalloffTable& falloff, const Geo::GeoGuid& guid)
{
    memcpy(command.m_Light.m_Position, light.position, sizeof(light.position));
    memcpy(command.m_Light.m_Colour, light.colour, sizeof(light.colour));
    command.m_Light.m_Range = light.range;
    command.m_Light.m_Shape = light.shape;
    GILightsCopyFalloff(falloff, command.m_Falloff);
    command.m_Guid = guid;
    command.m_FirstFlag = false;
    command.m_SecondFlag = true;
}

template <class T>
T GILightsReadField(const LightDataGIRecord& light, size_t offset)
{
    T value;
    memcpy(&value, light.bytes + offset, sizeof(T));
    return value;
}
} // namespace

// --- Falloff tables ---

void FillGIFalloffTable(int32_t kind, float range, float values[16])
{
    // Entries that no branch writes keep the kit's defaults: entry 15 for every kind, entries 0
    // and 1 for kinds 0 and 1, and the whole table for a kind outside 0 to 4.
    const Enlighten::InputLightFalloffTable defaults;
    memcpy(values, defaults.m_Values, sizeof(defaults.m_Values));
    // Kinds 3 and 4 depend only on the normalised distance, not on the range, which is why
    // GetFalloffTable can share one table among them.
    if (kind == 3 || kind == 4)
    {
        values[0] = values[1] = 0.0f;
        for (int i = 2; i <= 14; ++i)
            values[i] = LightFalloff(kGIFalloffSamples[i] * kGIFalloffSamples[i]);
        return;
    }
    const float rangeSquared = std::max(range * range, kGIFalloffMinimum);
    for (int i = 2; i <= 14; ++i)
    {
        // For range 10, entry 8 samples distance 2.5. Kind 1 gives 1 / 6.25 = 0.16; kind 0
        // multiplies that by a window of about 0.992, giving about 0.159; kind 2 ignores the
        // distance and gives 7 / 13 * 10, about 5.38.
        const float distance = kGIFalloffSamples[i] * range;
        const float distanceSquared = std::max(distance * distance, kGIFalloffMinimum);
        if (kind == 0)
        {
            const float ratio = (distance * distance) / rangeSquared;
            const float window = std::clamp(1.0f - ratio * ratio, 0.0f, 1.0f);
            values[i] = window * window / distanceSquared;
        }
        else if (kind == 1)
            values[i] = 1.0f / distanceSquared;
        else if (kind == 2)
            values[i] = float(i - 1) / 13.0f * range;
    }
    if (kind == 2)
        values[0] = values[1] = 0.0f;
}

// The range is hashed by its bytes, so two ranges that differ only in the last bit get separate
// tables.
Hash128 GetGIFalloffTableKey(int32_t kind, float range)
{
    Hash128 key;
    GILightsHashInto(key, &kind, sizeof(kind));
    GILightsHashInto(key, &range, sizeof(range));
    return key;
}

// --- Conversions ---

bool ConvertLightDataGIToKitLight(const LightDataGIRecord& light, KitLightRecord& record)
{
    // The record is read at fixed byte offsets, which must follow the layout of whatever fills it.
    // GILightsReadField copies bytes, so a field needs no alignment.
    const float colourScale = GILightsReadField<float>(light, 32);
    const int8_t kind = GILightsReadField<int8_t>(light, 84);
    // The range test also guards the table lookup below. A refused light leaves the output record
    // unchanged.
    if (colourScale == 0.0f || kind < 0 || kind > 3)
        return false;
    // Kinds 0, 1 and 2 become types 1, 2 and 0, which SendLight sends as directional, point and
    // spot lights. Kind 3 becomes type 3, which it does not send.
    static constexpr int32_t kKitTypeOfKind[4] = {1, 2, 0, 3};
    record = KitLightRecord();
    record.type = kKitTypeOfKind[kind];
    memcpy(record.position, light.bytes + 52, sizeof(record.position));
    Quaternionf rotation(GILightsReadField<float>(light, 36), GILightsReadField<float>(light, 40),
                         GILightsReadField<float>(light, 44), GILightsReadField<float>(light, 48));
    Matrix3x3f matrix;
    QuaternionToMatrix(rotation, matrix);
    // Column 2 of the matrix is the rotated z axis, the way the light points.
    for (int row = 0; row < 3; ++row)
        record.direction[row] = matrix.Get(row, 2);
    for (int c = 0; c < 3; ++c)
        record.colour[c] = GILightsReadField<float>(light, 20 + 4 * size_t(c)) * colourScale;
    record.colour[3] = 1.0f;
    record.range = GILightsReadField<float>(light, 64);
    record.outerAngle = GILightsReadField<float>(light, 68);
    record.innerAngle = GILightsReadField<float>(light, 72);
    record.shape = GILightsReadField<float>(light, 76);
    record.falloffKind = GILightsReadField<uint8_t>(light, 87);
    return true;
}

void ConvertSharedLightToKitLight(const SharedLightData& light, bool linearIntensity, KitLightRecord& record)
{
    record = KitLightRecord();
    record.type = light.m_Type;
    const Matrix4x4f& world = light.GetWorldMatrix();
    for (int row = 0; row < 3; ++row)
    {
        record.position[row] = world.Get(row, 3);
        // World column 3 is the position and column 2 the z axis. A point light gets a zero
        // direction, since it has none.
        record.direction[row] = light.m_Type == kLightPoint ? 0.0f : world.Get(row, 2);
    }
    const float bounce = light.m_BounceIntensity;
    // Linear mode scales the light's final colour by the bounce intensity. Otherwise intensity,
    // colour and bounce are multiplied first and the product is converted from gamma to linear,
    // except for alpha, which stays as it is.
    if (linearIntensity)
    {
        const ColorRGBAf& colour = light.GetFinalColor();
        record.colour[0] = colour.r * bounce;
        record.colour[1] = colour.g * bounce;
        record.colour[2] = colour.b * bounce;
        record.colour[3] = colour.a * bounce;
    }
    else
    {
        const float intensity = light.m_Intensity;
        record.colour[0] = GammaToLinearSpace(intensity * light.m_Color.r * bounce);
        record.colour[1] = GammaToLinearSpace(intensity * light.m_Color.g * bounce);
        record.colour[2] = GammaToLinearSpace(intensity * light.m_Color.b * bounce);
        record.colour[3] = intensity * light.m_Color.a * bounce;
    }
    record.range = light.m_Type == kLightRectangle || light.m_Type == kLightDisc ? light.GetAreaRange() : light.m_Range;
    if (light.m_Type == kLightSpot)
    {
        record.outerAngle = light.m_SpotAngle / 360.0f * 2.0f * kGILightsPi;
        // The inner cone scales the tangent of the half angle, not the angle itself: an outer cone
        // of 90 degrees gives 2 * atan(0.71875), about 71.4 degrees. Both angles are in radians.
        record.innerAngle = 2.0f * std::atan(std::tan(record.outerAngle / 2.0f) * 0.71875f);
    }
    record.shape = 0.0f;
    record.falloffKind = 3;
}

// The bake state is folded into the key along with the light's own hash, so a light that changes
// its bake mode is treated as a new light even if its converted record is the same.
Hash128 GetGILightKey(const SharedLightData& light, bool realtimeAreaLights)
{
    const LightBakingOutput& baking = light.m_BakingOutput;
    int32_t pair[2] = {baking.isBaked ? baking.lightmapBakeType : int32_t(kLightBakeRealtime),
                       baking.mixedLightingMode};
    // Discs, and rectangles while real-time area lights are off, count as baked whatever their
    // baking output says.
    if ((light.m_Type == kLightRectangle && !realtimeAreaLights) || light.m_Type == kLightDisc)
        pair[0] = kLightBakeBaked;
    Hash128 bakeInfo;
    GILightsHashInto(bakeInfo, pair, sizeof(pair));
    Hash128 key = GetLightGIHash(light);
    GILightsHashInto(key, bakeInfo.hashData.bytes, sizeof(bakeInfo.hashData.bytes));
    return key;
}

// --- The runtime's lights ---

EnlightenRuntimeLights::EnlightenRuntimeLights() : m_Sent(kMemGI), m_Explicit(kMemGI), m_FalloffTables(kMemGI)
{
}

EnlightenRuntimeLights::~EnlightenRuntimeLights()
{
    // Each cached table holds the one reference MakeFalloffTable took, and dropping it here
    // destroys the table. The standard table lives outside the cache and is dropped separately.
    Clear();
    for (const FalloffCacheEntry& entry : m_FalloffTables.sorted())
        DropFalloffTable(entry.table);
    m_FalloffTables.clear();
    DropFalloffTable(m_Standard);
}

TevraInputLightFalloffTable* EnlightenRuntimeLights::MakeFalloffTable(int32_t kind, float range)
{
    TevraInputLightFalloffTable* table = CreateLightFalloffTable();
    table->AddRef();
    if (table->GetTable() != nullptr)
        FillGIFalloffTable(kind, range, table->GetTable());
    return table;
}

void EnlightenRuntimeLights::DropFalloffTable(TevraInputLightFalloffTable* table)
{
    if (table == nullptr)
        return;
    table->DropReference();
    if (table->GetRefCount() <= 0)
        DestroyLightFalloffTable(table);
}

void EnlightenRuntimeLights::Clear()
{
    m_Sent.clear();
    m_Explicit.clear();
}

void EnlightenRuntimeLights::SetLights(const SharedLightData* const* lights, size_t count)
{
    // The list is replaced, not added to, and nothing reaches the kit until the next UpdateLights.
    // Lights are converted at once, so the caller's pointers are not kept.
    m_Explicit.clear();
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const bool linear = settings != nullptr && settings->GetLightsUseLinearIntensity();
    const bool areaLights = settings != nullptr && settings->GetRealtimeAreaLightsAllowed();
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData* light = lights[i];
        if (light == nullptr || light->m_BounceIntensity == 0.0f)
            continue;
        GILightEntry entry;
        entry.key = GetGILightKey(*light, areaLights);
        // Of several lights with the same key the first one stands.
        if (m_Explicit.contains(entry.key))
            continue;
        ConvertSharedLightToKitLight(*light, linear, entry.record);
        m_Explicit.push_back(entry);
    }
}

// Hands out a borrowed pointer: the cache keeps the reference, and pruning may destroy the table.
// SendLight copies the values into its command at once, so it does not need the table any longer.
TevraInputLightFalloffTable* EnlightenRuntimeLights::GetFalloffTable(int32_t kind, float range)
{
    if (kind == 3 || kind == 4)
    {
        if (m_Standard == nullptr)
            m_Standard = MakeFalloffTable(3, 0.0f);
        return m_Standard;
    }
    const Hash128 key = GetGIFalloffTableKey(kind, range);
    if (const FalloffCacheEntry* cached = m_FalloffTables.find(key))
        return cached->table;
    TevraInputLightFalloffTable* table = MakeFalloffTable(kind, range);
    m_FalloffTables.push_back({key, table, kind, range});
    ++m_FalloffCount;
    return table;
}

// Returns whether the light was queued. UpdateLights records only those lights in m_Sent, so the
// list matches what the kit was given.
bool EnlightenRuntimeLights::SendLight(const GILightEntry& entry, Enlighten::MultithreadCpuUpdateManager& kit)
{
    const KitLightRecord& light = entry.record;
    const Geo::GeoGuid guid = Geo::GeoGuid::Create(entry.key.hashData.u64[0], entry.key.hashData.u64[1]);
    switch (light.type)
    {
        case 0:
        {
            Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight> command;
            GILightsFillLocalCommand(command, light, *GetFalloffTable(light.falloffKind, light.range), guid);
            memcpy(command.m_Light.m_Direction, light.direction, sizeof(light.direction));
            command.m_Light.m_OuterAngle = light.outerAngle;
            command.m_Light.m_InnerAngle = light.innerAngle;
            kit.EnqueueLightCommand(command);
            return true;
        }
        case 1:
        {
            Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight> command;
            memcpy(command.m_Light.m_Direction, light.direction, sizeof(light.direction));
            memcpy(command.m_Light.m_Colour, light.colour, sizeof(light.colour));
            command.m_Guid = guid;
            command.m_FirstFlag = true;
            command.m_SecondFlag = true;
            kit.EnqueueLightCommand(command);
            return true;
        }
        case 2:
        {
            Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight> command;
            GILightsFillLocalCommand(command, light, *GetFalloffTable(light.falloffKind, light.range), guid);
            kit.EnqueueLightCommand(command);
            return true;
        }
        default:
            // Area lights stay out of the kit; they are offered again while they are in the scene.
            return false;
    }
}

void EnlightenRuntimeLights::UpdateLights(const LightDataGIRecord* records, size_t count,
                                          Enlighten::MultithreadCpuUpdateManager& kit)
{
    SortedHashArray<GILightEntry> lights(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        GILightEntry entry;
        if (!ConvertLightDataGIToKitLight(records[i], entry.record))
            continue;
        entry.key = ComputeLightDataGIRecordHash(records[i]);
        lights.push_back(entry);
    }
    for (const GILightEntry& entry : m_Explicit.sorted())
        lights.push_back(entry);

    // While the scene has a light that SendLight refuses, the hashes keep differing and this block
    // runs at each update, but lights already sent are not sent again.
    if (m_Sent.GetHash() != lights.GetHash())
    {
        dynamic_array<Hash128> removed(kMemTempAlloc);
        SortedHashArrayDifference(m_Sent, lights, [&](const GILightEntry& entry) {
            kit.RemoveLight(Geo::GeoGuid::Create(entry.key.hashData.u64[0], entry.key.hashData.u64[1]));
            removed.push_back(entry.key);
        });
        // Erasing waits until the comparison is over, because that walks m_Sent itself.
        for (const Hash128& key : removed)
            m_Sent.erase_key(key);
        dynamic_array<GILightEntry> added(kMemTempAlloc);
        SortedHashArrayDifference(lights, m_Sent, [&](const GILightEntry& entry) { added.push_back(entry); });
        for (const GILightEntry& entry : added)
            if (SendLight(entry, kit))
                m_Sent.push_back(entry);
    }
    PruneFalloffTables(lights);
}

void EnlightenRuntimeLights::PruneFalloffTables(SortedHashArray<GILightEntry>& lights)
{
    // Pruning waits until there are more than twice as many cached tables as lights: with 3
    // lights, 6 tables stay and 7 are pruned. This spares the rebuilding of tables that are soon
    // needed again.
    if (2 * lights.size() >= m_FalloffCount)
        return;
    SortedHashArray<FalloffCacheEntry> kept(kMemGI);
    for (const GILightEntry& entry : lights.sorted())
    {
        const KitLightRecord& light = entry.record;
        if (light.falloffKind == 3 || light.falloffKind == 4)
            continue;
        const Hash128 key = GetGIFalloffTableKey(light.falloffKind, light.range);
        if (kept.contains(key))
            continue;
        if (const FalloffCacheEntry* cached = m_FalloffTables.find(key))
        {
            // A kept table gets an extra reference before the old cache drops one from each of its
            // entries. Kept tables thus end with the count they had, and the rest are destroyed.
            cached->table->AddRef();
            kept.push_back(*cached);
        }
    }
    for (const FalloffCacheEntry& entry : m_FalloffTables.sorted())
        DropFalloffTable(entry.table);
    m_FalloffTables = kept;
    m_FalloffCount = m_FalloffTables.size();
}
