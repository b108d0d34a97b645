/*
 * Fills the per-instance structs of instancing constant buffers, with values taken either from
 * render nodes or from one instanced draw call. Both entry points run PackList, which walks the
 * sorted records, has MergedLayout decide whether a built-in group goes out as one block, and asks
 * NodeValueFor or CallValueFor where the values come from. A packer then loops over the instances,
 * loading values and writing them with Store. The source is thus chosen once per record, not per
 * instance. A record without a usable source is logged and its bytes stay unwritten.
 */
#include "Runtime/GfxDevice/InstancedPropertyPacking.h"
#include <cmath>
#include <cstring>
#include "Runtime/2D/SpriteRendererNode.h"
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/GfxDevice/InstancedDrawCallData.h"
#include "Runtime/GfxDevice/InstancedPropertyList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Large enough for the biggest block, an object-to-world matrix followed by its inverse.
constexpr int kMaxComponents = 32;
const float kZeros[kMaxComponents] = {};
const float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// What a record's values are made of, chosen once per record.
enum class PackValue
{
    // Looked up by name in property sheets.
    Ordinary,
    RenderingLayer,
    LODFade,
    SpriteFlip,
    SpriteColor,
    SpriteFlipColor,
    // One or more float4s straight from the instance's entry (nodes) or the call record.
    Slots,
    ObjectToWorld,
    WorldToObject,
    BothMatrices,
    // The data type can be packed, but this table has no source for that built-in in that shape.
    Unhandled,
    // The element type or component count itself cannot be packed.
    Unsupported,
};

struct RecordPlan
{
    // Filled in two steps: MergedLayout sets the component count and skip, then the value table
    // sets the source and, for Slots, the range of built-ins.
    PackValue value = PackValue::Unsupported;
    int componentCount = 0;
    // Records of a merged group after the first are skipped.
    int skip = 0;
    // For Slots: the built-in indices whose float4s follow one another.
    int firstSlotBuiltin = 0;
    int slotCount = 0;
};

// The counts that can occur for single members and merged blocks; 6 is a sprite flip with its
// colour, and 32 is two matrices.
bool IsKnownComponentCount(int count)
{
    switch (count)
    {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 8:
        case 12:
        case 16:
        case 32: return true;
        default: return false;
    }
}

// Component count after merging, and how many records the merge swallows.
void MergedLayout(const InstancedPropertyList& list, size_t index, uint32_t noMergeMask, RecordPlan& plan)
{
    const InstancedProperty& record = list.GetProperties()[index];
    plan.componentCount = record.componentCount;
    plan.skip = 0;
    // Ordinary members return here because their index, 255, must not reach the table or the shift
    // below.
    if (!record.IsBuiltin())
        return;
    const int groupSize = GetBuiltinInstancedProperties()[record.builtinIndex].groupSize;
    const uint32_t bit = 1u << record.builtinIndex;
    // Merging needs both the list's bit, which says the members are back to back, and no veto from
    // the caller. With a veto each member of the group is packed as a record of its own.
    if (groupSize < 2 || (list.GetMergedGroups() & bit) == 0 || (noMergeMask & bit) != 0)
        return;
    const auto& properties = list.GetProperties();
    if (index + static_cast<size_t>(groupSize) > properties.size())
        return;
    int total = 0;
    for (int k = 0; k < groupSize; ++k)
        total += properties[index + k].componentCount;
    // For three float4 members the plan becomes 12 components with 2 records skipped.
    plan.componentCount = total;
    plan.skip = groupSize - 1;
}

bool IsMerged(const RecordPlan& plan)
{
    return plan.skip > 0;
}

// The render-node packer's table.
PackValue NodeValueFor(const InstancedProperty& record, const RecordPlan& plan, int& firstSlot, int& slotCount)
{
    const InstancedElementType type = record.GetElementType();
    const int count = plan.componentCount;
    const int builtin = record.builtinIndex;
    const bool ordinary = !record.IsBuiltin();
    // Runs before anything else, so the switch below sees only known counts.
    if (!IsKnownComponentCount(count) || type > kInstancedInt)
        return PackValue::Unsupported;
    if (type == kInstancedInt)
    {
        if (count > 4)
            return PackValue::Unsupported;
        // Nodes supply no integer built-ins; only ordinary integer members of up to four
        // components get through.
        return ordinary ? PackValue::Ordinary : PackValue::Unhandled;
    }
    // SheetValue holds 16 floats, so 32 components are refused for ordinary members.
    if (ordinary)
        return count == 32 ? PackValue::Unsupported : PackValue::Ordinary;
    const bool half = type == kInstancedHalf;
    const bool merged = IsMerged(plan);
    switch (count)
    {
        case 1:
            if (builtin == kInstancedRenderingLayer && !half)
                return PackValue::RenderingLayer;
            break;
        case 2:
            if (builtin == kInstancedLODFade && !half)
                return PackValue::LODFade;
            if (builtin == kInstancedSpriteFlip)
                return PackValue::SpriteFlip;
            break;
        case 4:
            if (builtin == kInstancedSpriteColor)
                return PackValue::SpriteColor;
            // The probe coefficients and the occlusion have consecutive table indices, so one
            // range test covers them. They may be half or float, whereas the lightmap vectors are
            // taken as float only.
            if ((builtin >= kInstancedSHAr && builtin <= kInstancedProbesOcclusion) ||
                (!half && (builtin == kInstancedLightmapST || builtin == kInstancedDynamicLightmapST)))
            {
                firstSlot = builtin;
                slotCount = 1;
                return PackValue::Slots;
            }
            break;
        case 6:
            // Flip and colour as one block: 2 + 4 = 6 components.
            if (merged && builtin == kInstancedSpriteFlip)
                return PackValue::SpriteFlipColor;
            break;
        case 8:
            if (merged && builtin == kInstancedLightmapST && !half)
            {
                firstSlot = builtin;
                slotCount = 2;
                return PackValue::Slots;
            }
            break;
        case 12:
            if (merged && builtin == kInstancedSHAr)
            {
                firstSlot = builtin;
                slotCount = 3;
                return PackValue::Slots;
            }
            break;
        case 16:
            // Sixteen components can be four merged vectors or one matrix; the merged flag and the
            // built-in index tell them apart.
            if (merged && builtin == kInstancedSHBr)
            {
                firstSlot = builtin;
                slotCount = 4;
                return PackValue::Slots;
            }
            if (!merged && !half && builtin == kInstancedObjectToWorld)
                return PackValue::ObjectToWorld;
            if (!merged && !half && builtin == kInstancedWorldToObject)
                return PackValue::WorldToObject;
            break;
        case 32:
            if (merged && !half && builtin == kInstancedObjectToWorld)
                return PackValue::BothMatrices;
            break;
        default: break;
    }
    return PackValue::Unhandled;
}

// The draw-call packer's table: built-ins without node data are ordinary arrays there.
PackValue CallValueFor(const InstancedProperty& record, const RecordPlan& plan, uint32_t presence, int& firstSlot,
                       int& slotCount)
{
    const InstancedElementType type = record.GetElementType();
    const int count = plan.componentCount;
    const int builtin = record.builtinIndex;
    if (!IsKnownComponentCount(count) || type > kInstancedInt)
        return PackValue::Unsupported;
    // Unlike the node table, integer built-ins are accepted here, as arrays the call may supply.
    if (type == kInstancedInt)
        return count <= 4 ? PackValue::Ordinary : PackValue::Unsupported;
    if (!record.IsBuiltin())
        return count == 32 ? PackValue::Unsupported : PackValue::Ordinary;
    const bool half = type == kInstancedHalf;
    const bool merged = IsMerged(plan);
    if (count == 32)
        return merged && !half && builtin == kInstancedObjectToWorld ? PackValue::BothMatrices : PackValue::Unhandled;
    const bool shA = builtin >= kInstancedSHAr && builtin <= kInstancedSHAb;
    const bool shB = builtin >= kInstancedSHBr && builtin <= kInstancedSHC;
    // Coefficients come from the call record only if the call gave them. Otherwise control falls
    // through to Ordinary, where the call's arrays and the shared sheet are searched.
    if ((shA && (presence & InstancedDrawCallData::kHasSHA) != 0) ||
        (shB && (presence & InstancedDrawCallData::kHasSHB) != 0) ||
        (builtin == kInstancedProbesOcclusion && (presence & InstancedDrawCallData::kHasOcclusion) != 0))
    {
        // A merged block starting at SHAr has 3 * 4 = 12 components and the other has 4 * 4 = 16;
        // a single vector has 4. Any other count would not match the slots copied later.
        const int expected = merged ? (builtin == kInstancedSHAr ? 12 : 16) : 4;
        if (count != expected)
            return PackValue::Unhandled;
        firstSlot = builtin;
        slotCount = count / 4;
        return PackValue::Slots;
    }
    // Half-precision matrices do not enter this branch and end up as Ordinary.
    if (!half && (builtin == kInstancedObjectToWorld || builtin == kInstancedWorldToObject))
    {
        if (count != 16 || merged)
            return PackValue::Unhandled;
        return builtin == kInstancedObjectToWorld ? PackValue::ObjectToWorld : PackValue::WorldToObject;
    }
    return PackValue::Ordinary;
}

void LogUnpackable(const InstancedProperty& record, PackValue value)
{
    const char* name = FastPropertyName{record.nameID}.GetName();
    if (value == PackValue::Unhandled)
        TEVRA_LOG_WARNING("Instancing: Unhandled property '%s'. Values are undefined.", name);
    else
        TEVRA_LOG_WARNING(
            "Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.", name);
}

int32_t TruncateToInt(float value)
{
    // Truncation toward zero; values past the integer range saturate and NaN gives 0 instead of
    // an undefined conversion.
    if (std::isnan(value))
        return 0;
    // As a float this limit rounds up to 2147483648. The largest float below it, 2147483520, still
    // fits an int32_t, so the cast at the end stays in range.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Writes count floats in the record's element type.
template <InstancedElementType Type>
inline void Store(uint8_t* destination, const float* values, int count)
{
    // Every branch writes with memcpy, since the record's offset and stride are not checked for
    // alignment. Exactly count elements are written, and any padding up to the next instance keeps
    // its old contents.
    if constexpr (Type == kInstancedFloat)
        std::memcpy(destination, values, sizeof(float) * static_cast<size_t>(count));
    else if constexpr (Type == kInstancedHalf)
    {
        for (int c = 0; c < count; ++c)
        {
            const uint16_t bits = FloatToHalf(values[c]);
            std::memcpy(destination + 2 * c, &bits, 2);
        }
    }
    else
    {
        for (int c = 0; c < count; ++c)
        {
            const int32_t integer = TruncateToInt(values[c]);
            std::memcpy(destination + 4 * c, &integer, 4);
        }
    }
}

// A sheet value of the record's kind as count floats: fewer held are padded with zeros.
struct SheetValue
{
    float values[16];

    void Load(const ShaderPropertySheet* sheet, uint32_t byteOffset, int sheetKind, int count)
    {
        // Never reads more than one stored value of the kind. A vector record of 6 components
        // copies 4 floats and leaves the last two zero; a null sheet gives all zeros.
        const int held = sheetKind == kShaderPropFloat ? 1 : (sheetKind == kShaderPropVector ? 4 : 16);
        const int copied = count < held ? count : held;
        std::memset(values, 0, sizeof(values));
        if (sheet != nullptr)
            std::memcpy(values, sheet->GetValueBytes() + byteOffset, sizeof(float) * static_cast<size_t>(copied));
    }
};

// A matrix that cannot be inverted yields zeros, so the output is defined in every case.
void InverseOrZero(const Matrix4x4f& matrix, float out[16])
{
    Matrix4x4f inverse;
    if (InvertAffineMatrix(matrix, inverse))
        std::memcpy(out, inverse.GetPtr(), sizeof(float) * 16);
    else
        std::memset(out, 0, sizeof(float) * 16);
}

// What stays the same for all records of one call. firstInstance shifts only the source: instance
// 0 of the destination receives the entry at firstInstance.
struct NodePackContext
{
    const InstancedNodeSource& source;
    const ShaderPropertySheet* sharedSheet;
    int firstInstance;
    int instanceCount;

    const InstanceEntrySlot& Entry(int i) const
    {
        // The stride counts slots, not bytes. With first instance 2 and stride 5, i = 1 reads the
        // entry that starts at slot 15. The factors are widened first so that the product is
        // formed in size_t.
        return source.entries[static_cast<size_t>(firstInstance + i) * static_cast<size_t>(source.stride)];
    }
    // The instance's node; null when the entry names none.
    const RenderNode* Node(int i, RenderBatchItem& item) const
    {
        item = ReadBatchItem(Entry(i));
        // item is filled even when null is returned; callers use its material index only with a
        // valid node.
        return item.nodeIndex < source.nodeCount ? &source.nodes[item.nodeIndex] : nullptr;
    }
    // Slot offsets count float4s from the start of the instance's entry, so offset 3 begins at
    // float 12.
    const float* Slot(int i, int slotOffset) const { return Entry(i).values + 4 * slotOffset; }
};

// Only built-ins that NodeValueFor maps to Slots may be passed: whatever is neither a coefficient
// nor the occlusion is taken as an index into the lightmap slots.
int EntrySlotOf(const InstancedNodeSource& source, int builtin)
{
    if (builtin >= kInstancedSHAr && builtin <= kInstancedSHC)
        return source.shSlots[builtin - kInstancedSHAr];
    if (builtin == kInstancedProbesOcclusion)
        return source.occlusionSlot;
    return source.lightmapSlots[builtin - kInstancedLightmapST];
}

// Writes one record for all instances, moving the destination on by the record's stride each time.
// Type is fixed per instantiation, so the inner loops do not branch on the element type.
template <InstancedElementType Type>
void PackNodeRecord(const InstancedProperty& record, const RecordPlan& plan, uint8_t* base,
                    const NodePackContext& context)
{
    const int count = plan.componentCount;
    const size_t stride = record.stride;
    uint8_t* destination = base + record.offset;
    float values[kMaxComponents];
    RenderBatchItem item;
    switch (plan.value)
    {
        case PackValue::Ordinary:
        {
            const RenderNodePropertyEntry* previous = nullptr;
            // Needed because null is a valid properties pointer. Without the flag, a first
            // instance that has no properties would match the initial null and store values that
            // were never loaded.
            bool havePrevious = false;
            SheetValue value;
            for (int i = 0; i < context.instanceCount; ++i, destination += stride)
            {
                const RenderNode* node = context.Node(i, item);
                const RenderNodePropertyEntry* properties =
                    node != nullptr ? GetRenderNodeProperties(*node, item.materialIndex) : nullptr;
                // Neighbouring instances with the same or equal properties reuse the loaded value,
                // which saves the sheet lookup for each of them.
                const bool same = havePrevious && (properties == previous || (properties != nullptr && previous != nullptr &&
                                                                              properties->SameValues(*previous)));
                if (!same)
                {
                    uint32_t offset = 0;
                    const ShaderPropertySheet* instanceSheet = properties != nullptr ? properties->sheet : nullptr;
                    // The instance's own sheet wins over the shared one. A name found in neither
                    // loads zeros, so the destination is still written.
                    switch (FindInstancedPropertyValue(record.nameID, record.GetSheetKind(), instanceSheet,
                                                       context.sharedSheet, offset))
                    {
                        case kInstancedValueInInstanceSheet:
                            value.Load(instanceSheet, offset, record.GetSheetKind(), count);
                            break;
                        case kInstancedValueInSharedSheet:
                            value.Load(context.sharedSheet, offset, record.GetSheetKind(), count);
                            break;
                        default: value.Load(nullptr, 0, record.GetSheetKind(), count); break;
                    }
                    // Remembered even when nothing was found, so a run of instances without the
                    // property is looked up once.
                    previous = properties;
                    havePrevious = true;
                }
                Store<Type>(destination, value.values, count);
            }
            break;
        }
        case PackValue::RenderingLayer:
            for (int i = 0; i < context.instanceCount; ++i, destination += stride)
            {
                const RenderNode* node = context.Node(i, item);
                const uint32_t mask = node != nullptr ? node->rendererData.renderingLayerMask : 0;
                // The mask is copied bit for bit into the float-typed member and not converted: a
                // mask of 1 arrives as the bits 0x00000001, not as 1.0f.
                std::memcpy(destination, &mask, 4);
            }
            break;
        case PackValue::LODFade:
            for (int i = 0; i < context.instanceCount; ++i, destination += stride)
            {
                const RenderNode* node = context.Node(i, item);
                const uint16_t fade = node != nullptr ? node->lodFade : 0;
                const float sign = node != nullptr && node->lodFadeMode == 3 ? -1.0f : 1.0f;
                // The second value keeps only the top four bits of the fade, which gives 16 steps.
                // A fade of 0x1234 stores 4660 / 65535, about 0.071, and 4096 / 65535, about
                // 0.0625; mode 3 negates both.
                values[0] = sign * (static_cast<float>(fade) / 65535.0f);
                values[1] = sign * (static_cast<float>(fade & 0xF000) / 65535.0f);
                Store<Type>(destination, values, 2);
            }
            break;
        case PackValue::SpriteFlip:
        case PackValue::SpriteColor:
        case PackValue::SpriteFlipColor:
            // Only the first instance is tested, so all instances of a batch must be of the same
            // kind: customData is read as sprite data below. If the test fails, nothing is
            // written. Entry 0 exists because the entry point returns early when there are no
            // instances.
            if (!IsSpriteRendererNode(context.Entry(0), context.source.nodes, context.source.nodeCount))
                break;
            for (int i = 0; i < context.instanceCount; ++i, destination += stride)
            {
                const RenderNode* node = context.Node(i, item);
                const SpriteRenderNodeData* sprite = node != nullptr ? static_cast<const SpriteRenderNodeData*>(node->customData) : nullptr;
                // These zeros remain when an instance has no sprite data, and they differ from any
                // real flip value.
                float flip[2] = {0.0f, 0.0f};
                const float* color = kZeros;
                if (sprite != nullptr)
                {
                    // Maps 0 to 1 and 1 to -1, so the result can be used as a scale factor.
                    flip[0] = 1.0f - 2.0f * static_cast<float>(sprite->flipX);
                    flip[1] = 1.0f - 2.0f * static_cast<float>(sprite->flipY);
                    color = sprite->color;
                }
                if (plan.value == PackValue::SpriteFlip)
                    Store<Type>(destination, flip, 2);
                else if (plan.value == PackValue::SpriteColor)
                    Store<Type>(destination, color, 4);
                else
                {
                    std::memcpy(values, flip, sizeof(flip));
                    std::memcpy(values + 2, color, sizeof(float) * 4);
                    Store<Type>(destination, values, 6);
                }
            }
            break;
        case PackValue::Slots:
            for (int i = 0; i < context.instanceCount; ++i, destination += stride)
            {
                // Slots of a merged block need not be neighbours in the entry, so each one is
                // located separately and gathered into values before the store.
                for (int s = 0; s < plan.slotCount; ++s)
                    std::memcpy(values + 4 * s, context.Slot(i, EntrySlotOf(context.source, plan.firstSlotBuiltin + s)),
                                sizeof(float) * 4);
                Store<Type>(destination, values, 4 * plan.slotCount);
            }
            break;
        case PackValue::ObjectToWorld:
        case PackValue::WorldToObject:
        case PackValue::BothMatrices:
            for (int i = 0; i < context.instanceCount; ++i, destination += stride)
            {
                const RenderNode* node = context.Node(i, item);
                // An entry that names no node is given the identity matrix here, not zeros.
                const Matrix4x4f& world = node != nullptr ? node->transformInfo.worldMatrix : Matrix4x4f::identity;
                if (plan.value == PackValue::WorldToObject)
                    InverseOrZero(world, values);
                else
                {
                    std::memcpy(values, world.GetPtr(), sizeof(float) * 16);
                    // The inverse goes straight after the world matrix, matching the order of the
                    // merged pair in the constant buffer.
                    if (plan.value == PackValue::BothMatrices)
                        InverseOrZero(world, values + 16);
                }
                Store<Type>(destination, values, plan.value == PackValue::BothMatrices ? 32 : 16);
            }
            break;
        case PackValue::Unhandled:
        case PackValue::Unsupported: break;
    }
}

struct CallPackContext
{
    const InstancedDrawCallData& call;
    const ShaderPropertySheet* sharedSheet;
    int firstInstance;
    int instanceCount;
};

// Handles members that the call supplies as arrays, one element per instance. Instances past the
// end of the array take a fallback, which is worked out once before the loop.
template <InstancedElementType Type>
void PackCallOrdinary(const InstancedProperty& record, int count, uint8_t* destination, const CallPackContext& context)
{
    const int sheetKind = record.GetSheetKind();
    const ShaderPropertySheet* callSheet = context.call.sheet.get();
    // An absent sheet or property leaves the index at -1 and the length at 0, so every instance
    // takes the fallback and the null element pointer is never read.
    const int index = callSheet != nullptr
                          ? callSheet->FindPropertyIndex(record.nameID, static_cast<ShaderPropertyKind>(sheetKind))
                          : -1;
    const int length = index >= 0 ? callSheet->GetArraySize(index) : 0;
    const uint8_t* elements = index >= 0 ? callSheet->GetValueBytes() + callSheet->GetOffset(index) : nullptr;
    const size_t elementBytes = kShaderPropElementSize[sheetKind];

    SheetValue fallback;
    uint32_t sharedOffset = 0;
    // The instance sheet is null because the call's own arrays were searched above; only the
    // shared sheet is left.
    if (FindInstancedPropertyValue(record.nameID, sheetKind, nullptr, context.sharedSheet, sharedOffset) ==
        kInstancedValueInSharedSheet)
        fallback.Load(context.sharedSheet, sharedOffset, sheetKind, count);
    else
    {
        fallback.Load(nullptr, 0, sheetKind, count);
        // Occlusion that nobody supplies defaults to ones, unlike the zeros used for other
        // members.
        if (record.builtinIndex == kInstancedProbesOcclusion)
            std::memcpy(fallback.values, kOnes, sizeof(kOnes));
    }
    const int held = sheetKind == kShaderPropFloat ? 1 : (sheetKind == kShaderPropVector ? 4 : 16);
    const int copied = count < held ? count : held;
    // Components beyond those copied are never written in the loop, so they stay zero for each
    // instance.
    float values[16] = {};
    for (int i = 0; i < context.instanceCount; ++i, destination += record.stride)
    {
        const int k = context.firstInstance + i;
        // With an array of 10 elements, first instance 8 and 4 instances, the first two take
        // elements 8 and 9 and the last two take the fallback.
        if (k < length)
        {
            std::memcpy(values, elements + static_cast<size_t>(k) * elementBytes,
                        sizeof(float) * static_cast<size_t>(copied));
            Store<Type>(destination, values, count);
        }
        else
            Store<Type>(destination, fallback.values, count);
    }
}

template <InstancedElementType Type>
void PackCallRecord(const InstancedProperty& record, const RecordPlan& plan, uint8_t* base,
                    const CallPackContext& context)
{
    uint8_t* destination = base + record.offset;
    float values[kMaxComponents];
    switch (plan.value)
    {
        case PackValue::Ordinary: PackCallOrdinary<Type>(record, plan.componentCount, destination, context); break;
        case PackValue::Slots:
        {
            // The call has one set of coefficients for all its instances, so the block is built
            // once and then stored repeatedly.
            for (int s = 0; s < plan.slotCount; ++s)
            {
                const int builtin = plan.firstSlotBuiltin + s;
                const Vector4f& slot = builtin == kInstancedProbesOcclusion ? context.call.occlusion
                                                                            : context.call.sh[builtin - kInstancedSHAr];
                values[4 * s + 0] = slot.x;
                values[4 * s + 1] = slot.y;
                values[4 * s + 2] = slot.z;
                values[4 * s + 3] = slot.w;
            }
            for (int i = 0; i < context.instanceCount; ++i, destination += record.stride)
                Store<Type>(destination, values, plan.componentCount);
            break;
        }
        case PackValue::ObjectToWorld:
        case PackValue::WorldToObject:
        case PackValue::BothMatrices:
        {
            const ShaderPropertySheet* callSheet = context.call.sheet.get();
            // The world matrices are found under the object-to-world array name whichever matrix
            // the record asks for; the inverse is computed from them and not read from the call.
            const int32_t arrayName = GetBuiltinInstancedProperties()[kInstancedObjectToWorld].arrayNameID;
            const int index = callSheet != nullptr ? callSheet->FindPropertyIndex(arrayName, kShaderPropMatrix) : -1;
            const int matrixCount = index >= 0 ? callSheet->GetArraySize(index) : 0;
            const uint8_t* matrices = index >= 0 ? callSheet->GetValueBytes() + callSheet->GetOffset(index) : nullptr;
            const int written = plan.value == PackValue::BothMatrices ? 32 : 16;
            for (int i = 0; i < context.instanceCount; ++i, destination += record.stride)
            {
                const int k = context.firstInstance + i;
                // Wider than the 32-bit unsigned indices, so a large one such as 0xFFFFFFFF stays
                // a big positive number and fails the range test below.
                int64_t matrixIndex = -1;
                if (context.call.indexCount >= 0)
                {
                    // When the call has an index array, an instance beyond its end keeps -1 and
                    // gets zeros.
                    if (k < context.call.indexCount && context.call.indices != nullptr)
                        matrixIndex = context.call.indices[k];
                }
                else
                    matrixIndex = k;
                // An index past the matrix array reads no matrix (zeros) rather than past the sheet.
                if (matrixIndex < 0 || matrixIndex >= matrixCount)
                {
                    Store<Type>(destination, kZeros, written);
                    continue;
                }
                Matrix4x4f world;
                // A matrix takes 16 floats, or 64 bytes, so matrix 2 starts at byte 128.
                std::memcpy(world.GetPtr(), matrices + static_cast<size_t>(matrixIndex) * 64, 64);
                if (plan.value == PackValue::WorldToObject)
                    InverseOrZero(world, values);
                else
                {
                    std::memcpy(values, world.GetPtr(), 64);
                    if (plan.value == PackValue::BothMatrices)
                        InverseOrZero(world, values + 16);
                }
                Store<Type>(destination, values, written);
            }
            break;
        }
        // PackList has already filtered out the unpackable values, and CallValueFor returns no
        // node-only ones.
        default: break;
    }
}

// The loop shared by both sources: planFor picks where the values come from and packOne writes
// them.
template <typename PlanFor, typename PackOne>
void PackList(const InstancedPropertyList& list, uint8_t* const* destinations, uint32_t noMergeMask, PlanFor planFor,
              PackOne packOne)
{
    const auto& properties = list.GetProperties();
    for (size_t r = 0; r < properties.size(); ++r)
    {
        const InstancedProperty& record = properties[r];
        RecordPlan plan;
        MergedLayout(list, r, noMergeMask, plan);
        plan.value = planFor(record, plan);
        // Done before the log check, so the members of an unpackable merged block are also passed
        // over and only its first record is reported. With skip 2 at record 4, the next record
        // handled is 7.
        r += static_cast<size_t>(plan.skip);
        if (plan.value == PackValue::Unhandled || plan.value == PackValue::Unsupported)
        {
            LogUnpackable(record, plan.value);
            continue;
        }
        // There is one destination pointer per constant buffer, indexed by cbIndex; each points at
        // the struct of the first instance to be written.
        packOne(record, plan, destinations[record.cbIndex]);
    }
}
} // namespace

// The instance sheet takes precedence over the shared one, and either may be null. The result says
// which sheet the byte offset belongs to; when nothing is found the offset is 0 and must not be
// used to read a value.
InstancedValueSource FindInstancedPropertyValue(int32_t nameID, int sheetKind, const ShaderPropertySheet* instanceSheet,
                                                const ShaderPropertySheet* sharedSheet, uint32_t& offset)
{
    const ShaderPropertyKind kind = static_cast<ShaderPropertyKind>(sheetKind);
    if (instanceSheet != nullptr)
    {
        const int index = instanceSheet->FindPropertyIndex(nameID, kind);
        if (index >= 0)
        {
            offset = instanceSheet->GetOffset(index);
            return kInstancedValueInInstanceSheet;
        }
    }
    if (sharedSheet != nullptr)
    {
        const int index = sharedSheet->FindPropertyIndex(nameID, kind);
        if (index >= 0)
        {
            offset = sharedSheet->GetOffset(index);
            return kInstancedValueInSharedSheet;
        }
    }
    offset = 0;
    return kInstancedValueNotFound;
}

// Recognises a sprite by its draw callback. Anything else, an entry without a node included, logs
// a warning and returns false, so it should be called once per record rather than per instance.
bool IsSpriteRendererNode(const InstanceEntrySlot& entry, const RenderNode* nodes, uint32_t nodeCount)
{
    const RenderBatchItem item = ReadBatchItem(entry);
    const RenderNode* node = item.nodeIndex < nodeCount ? &nodes[item.nodeIndex] : nullptr;
    if (node != nullptr && node->drawCallback == &DrawSpriteRendererNode)
        return true;
    DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, node != nullptr ? node->rendererInstanceID : 0, "%s",
                            "Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. "
                            "Values are undefined.");
    return false;
}

void PackInstancedPropertiesFromNodes(const InstancedPropertyList& list, uint8_t* const* destinations,
                                      int firstInstance, int instanceCount, const ShaderPropertySheet* sharedSheet,
                                      const InstancedNodeSource& source)
{
    if (instanceCount <= 0)
        return;
    const NodePackContext context{source, sharedSheet, firstInstance, instanceCount};
    PackList(
        list, destinations, source.noMergeMask,
        [&](const InstancedProperty& record, RecordPlan& plan)
        { return NodeValueFor(record, plan, plan.firstSlotBuiltin, plan.slotCount); },
        [&](const InstancedProperty& record, const RecordPlan& plan, uint8_t* base)
        {
            // The run-time element type is turned into a template argument here, once per record.
            switch (record.GetElementType())
            {
                case kInstancedFloat: PackNodeRecord<kInstancedFloat>(record, plan, base, context); break;
                case kInstancedHalf: PackNodeRecord<kInstancedHalf>(record, plan, base, context); break;
                default: PackNodeRecord<kInstancedInt>(record, plan, base, context); break;
            }
        });
}

void PackInstancedPropertiesFromCall(const InstancedPropertyList& list, uint8_t* const* destinations, int firstInstance,
                                     int instanceCount, const ShaderPropertySheet* sharedSheet,
                                     const InstancedDrawCallData& call)
{
    if (instanceCount <= 0)
        return;
    const CallPackContext context{call, sharedSheet, firstInstance, instanceCount};
    PackList(
        list, destinations, call.noMergeMask | InstancedDrawCallData::kAlwaysUnmerged,
        [&](const InstancedProperty& record, RecordPlan& plan)
        { return CallValueFor(record, plan, call.presence, plan.firstSlotBuiltin, plan.slotCount); },
        [&](const InstancedProperty& record, const RecordPlan& plan, uint8_t* base)
        {
            switch (record.GetElementType())
            {
                case kInstancedFloat: PackCallRecord<kInstancedFloat>(record, plan, base, context); break;
                case kInstancedHalf: PackCallRecord<kInstancedHalf>(record, plan, base, context); break;
                default: PackCallRecord<kInstancedInt>(record, plan, base, context); break;
            }
        });
}
