/*
 * Turns a pass's reflected instancing constant buffers into a packing layout, then draws batches
 * of render nodes or procedural instances through it. Init must run first, because it fixes the
 * buffer keys, the instance limit, the built-in mask and the sorted name map that the const
 * methods read. A draw splits its instances into chunks no larger than the limit; for each chunk
 * SizeBuffers obtains upload memory and SubmitPack schedules a job that fills it. One BufferUpdate
 * lives through a draw and remembers which buffer keys are bound, so that flexible buffers can be
 * rebound at a new size and put back at the end.
 */
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include <algorithm>
#include <cstring>
#include <optional>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancedDrawCallData.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const char* NameOf(int32_t id)
{
    return FastPropertyName{id}.GetName();
}

int32_t BaseInstanceIDName()
{
    // The name is looked up on the first call only; later draws reuse the cached index.
    static const int32_t id = FastPropertyName::FromName("tevra_BaseInstanceID").index;
    return id;
}

// End of the property inside the first instance's struct, measured from the start of the buffer,
// since the offset already includes where the struct array begins.
uint32_t PropertyEnd(const InstancedProperty& property)
{
    return property.offset + GetInstancedElementSize(property.GetElementType()) * property.componentCount;
}

// Rounds up to a multiple of step, which must not be zero: 33 with step 32 gives 64, while 64
// stays 64. The sum is 32-bit, so a value within step of the type's limit would wrap.
uint32_t RoundUp(uint32_t value, uint32_t step)
{
    return (value + step - 1) / step * step;
}

constexpr uint32_t kSHBuiltins = kInstancedSHBits;
constexpr uint32_t kOcclusionBuiltin = kInstancedOcclusionBit;
constexpr uint32_t kLightmapBuiltins = kInstancedLightmapBits;
// Slots of one instance's entry: the item, then the seven SH coefficients, the occlusion and the
// two lightmap scale-offsets, each only when the program reads it.
int SlotsPerInstance(uint32_t builtinMask)
{
    // This order is shared with GetLightingStride, which hands out the slot offsets; change both
    // together. With SH and lightmaps but no occlusion an entry has 8 + 2 = 10 slots.
    int slots = (builtinMask & kSHBuiltins) != 0 ? 8 : 1;
    if ((builtinMask & kOcclusionBuiltin) != 0)
        slots += 1;
    if ((builtinMask & kLightmapBuiltins) != 0)
        slots += 2;
    return slots;
}

// If a program reads either of these, the transforms come from the instancing buffers and
// RenderInstances sets no world matrix on the device.
constexpr uint32_t kMatrixBuiltins = (1u << kInstancedObjectToWorld) | (1u << kInstancedWorldToObject);

// What one pack job reads: its own copies of the list and the write areas, and a reference to
// the shared sheet and the call's sheet.
struct InstancedPackJob
{
    InstancedPropertyList list;
    dynamic_array<uint8_t*> destinations{kMemTempJobAlloc};
    int firstInstance = 0;
    int instanceCount = 0;
    // Shared ownership keeps the sheet alive until the job has run, even if the batcher is given
    // another one meanwhile.
    std::shared_ptr<const ShaderPropertySheet> shared;
    InstancedNodeSource nodes;
    // Decides the path in Run: when set, values come from the call's arrays and the nodes member
    // is ignored.
    std::optional<InstancedDrawCallData> call;

    // The job deletes itself at the end, so it must be scheduled exactly once and not touched by
    // the scheduling thread afterwards.
    static void Run(void* data)
    {
        InstancedPackJob* job = static_cast<InstancedPackJob*>(data);
        if (job->call)
            PackInstancedPropertiesFromCall(job->list, job->destinations.data(), job->firstInstance, job->instanceCount,
                                            job->shared.get(), *job->call);
        else
            PackInstancedPropertiesFromNodes(job->list, job->destinations.data(), job->firstInstance,
                                             job->instanceCount, job->shared.get(), job->nodes);
        TEVRA_DELETE(job, kMemTempJobAlloc);
    }
};

// Copies one property of a kind the procedural draw passes on unchanged.
void CopyProperty(const ShaderPropertySheet& from, int index, ShaderPropertySheet& to)
{
    const int32_t name = from.GetName(index);
    const uint8_t* value = from.GetValueBytes() + from.GetOffset(index);
    // The sheet keeps its properties grouped by kind, so the kind is found by testing which index
    // range holds the property. The loop relies on the value kinds up to matrix being numbered
    // before textures and buffers.
    for (int kind = kShaderPropFloat; kind < kShaderPropKindCount; ++kind)
    {
        if (index < from.GetKindBegin(static_cast<ShaderPropertyKind>(kind)) ||
            index >= from.GetKindEnd(static_cast<ShaderPropertyKind>(kind)))
            continue;
        if (kind <= kShaderPropMatrix)
            to.SetArrayProperty(name, static_cast<ShaderPropertyKind>(kind), value, from.GetArraySize(index));
        else if (kind == kShaderPropTexture)
        {
            const ShaderTextureValue* texture = from.GetTextureAt(index);
            to.SetTextureByID(name, texture->textureID, texture->dimension, texture->descriptor);
            to.SetTextureMultisampled(name, texture->multisampled != 0);
        }
        else if (kind == kShaderPropBuffer)
        {
            uint32_t handle;
            // Copied bytewise because the value sits in a raw byte array, where reading it through
            // a typed pointer would assume alignment and type.
            std::memcpy(&handle, value, sizeof(handle));
            to.SetComputeBuffer(name, handle, 0);
        }
        return;
    }
}
} // namespace

// State carried from chunk to chunk of one draw. The bound keys start as the declared ones, which
// assumes that the previous draw restored them through UnbindFlexibleBuffers. Sizes and blocks
// stay zero and null for a buffer in which no property was found.
struct InstancingBatcher::BufferUpdate
{
    explicit BufferUpdate(const dynamic_array<uint64_t>& keys)
        : boundKeys(keys, kMemTempAlloc),
          sizes(keys.size(), 0, kMemTempAlloc),
          blocks(keys.size(), nullptr, kMemTempAlloc)
    {
    }
    dynamic_array<uint64_t> boundKeys;
    dynamic_array<uint64_t> sizes;
    dynamic_array<void*> blocks;
};

// Rebuilds everything from scratch, so it can be called again for other programs. Null stages are
// skipped, and a null stage array leaves the batcher without instancing.
void InstancingBatcher::Init(const GpuProgramParameters* const stages[kProgramStageCount],
                             std::shared_ptr<const ShaderPropertySheet> propertySource)
{
    m_FlexibleCount = (GetInstancingSupportFlags() & kInstancingFlexibleCount) != 0;
    // The sentinel doubles as the starting value of the minimum taken over the arrays below, so it
    // has to be larger than any real count.
    m_MaxInstances = kNoInstancing;
    m_BuiltinMask = 0;
    m_PropertySource = std::move(propertySource);
    m_NameMap.clear();
    m_BufferKeys.clear();
    m_LastEnding.clear();
    m_Properties.Clear();

    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        if (stages == nullptr || stages[stage] == nullptr)
            continue;
        for (const ConstantBufferParameter& buffer : stages[stage]->GetConstantBuffers())
        {
            if (buffer.m_Kind != kConstantBufferInstancing)
                continue;
            // Skipped before a key is registered, so an ignored buffer takes no index and is never
            // sized, packed or bound here.
            if (!buffer.m_ValueParams.empty())
            {
                TEVRA_LOG_WARNING("Instancing: CB '%s' has non-struct arrays. Ignoring.", NameOf(buffer.m_NameIndex));
                continue;
            }
            if (buffer.m_StructParams.empty())
                continue;
            // One buffer of another shape turns flexible counts off for the whole pass, because a
            // chunk has the same number of instances in all buffers.
            if (buffer.m_StructParams.size() != 1 || buffer.m_StructParams[0].m_ArraySize != 2)
                m_FlexibleCount = false;
            // The low half is the name and the high half the size. Stages declaring the same
            // buffer at the same size therefore share one index, while a different size makes a
            // separate buffer. SizeBuffers replaces the high half when the size is flexible.
            const uint64_t key = static_cast<uint32_t>(buffer.m_NameIndex) |
                                 (static_cast<uint64_t>(static_cast<uint32_t>(buffer.m_Size)) << 32);
            auto found = std::find(m_BufferKeys.begin(), m_BufferKeys.end(), key);
            // Taken before the push: for a new key it equals the old element count, which is the
            // index the key is about to get, and the push may invalidate the iterator.
            const int bufferIndex = static_cast<int>(found - m_BufferKeys.begin());
            if (found == m_BufferKeys.end())
                m_BufferKeys.push_back(key);
            for (const StructParameter& array : buffer.m_StructParams)
            {
                if (array.m_ArraySize <= 0)
                {
                    TEVRA_LOG_WARNING("Instancing: Ignore non-array property '%s' declared in CB '%s'.",
                                      NameOf(array.m_NameIndex), NameOf(buffer.m_NameIndex));
                    continue;
                }
                // Each instance needs an element in every array, so the smallest one limits the
                // chunk: arrays of 500 and 250 allow 250.
                m_MaxInstances = std::min(m_MaxInstances, static_cast<uint32_t>(array.m_ArraySize));
                for (const StructMemberParameter& member : array.m_Members)
                {
                    const InstancedProperty* added =
                        m_Properties.Add(member.m_NameIndex, bufferIndex, member.m_Type, member.m_RowCount,
                                         member.m_ColCount, array.m_StructSize, array.m_Index + member.m_Index);
                    if (added == nullptr)
                        continue;
                    // Built-ins are recorded in the mask only and stay out of the name map.
                    if (added->IsBuiltin())
                        m_BuiltinMask |= 1u << added->builtinIndex;
                    else
                    {
                        // A member of several rows is a matrix, a single row of several columns a
                        // vector, and one by one a scalar. IsCompatible compares a sheet's values
                        // with this shape.
                        const int32_t kind = member.m_RowCount > 1    ? kNameInstancedMatrix
                                             : member.m_ColCount != 1 ? kNameInstancedVector
                                                                      : kNameInstancedScalar;
                        m_NameMap.push_back(NameMapEntry{member.m_NameIndex, kind});
                    }
                }
            }
        }
    }
    // No usable array was found, so the sentinel stays and the draw methods return at once.
    if (m_MaxInstances == kNoInstancing)
        return;
    if (m_BuiltinMask != 0)
        m_Properties.FindMergedGroups();

    const auto& properties = m_Properties.GetProperties();
    // Per buffer, the index of the property that ends last. The sentinel here means that the
    // buffer has no property, which happens when its key was registered but its members were all
    // passed over.
    m_LastEnding.resize_initialized(m_BufferKeys.size(), kNoInstancing);
    for (size_t p = 0; p < properties.size(); ++p)
    {
        uint32_t& last = m_LastEnding[properties[p].cbIndex];
        // Compares ends and not offsets, since a wide property may reach further than one that
        // starts after it.
        if (last == kNoInstancing || PropertyEnd(properties[p]) > PropertyEnd(properties[last]))
            last = static_cast<uint32_t>(p);
    }

    if (m_FlexibleCount)
    {
        // The declared array length no longer matters: the limit starts at the platform's count
        // and is lowered by what fits in each buffer. With a largest buffer of 65536 bytes and a
        // last property at offset 64 with stride 128, 65472 / 128 gives 511 instances.
        m_MaxInstances = static_cast<uint32_t>(GetInstancingMaxInstanceCount());
        const uint32_t maxBufferSize = GetInstancingMaxConstantBufferSize();
        for (size_t b = 0; b < m_BufferKeys.size(); ++b)
        {
            if (m_LastEnding[b] == kNoInstancing)
                continue;
            const InstancedProperty& last = properties[m_LastEnding[b]];
            // A struct of no size or one that starts past the largest buffer holds no instance.
            const uint32_t fit =
                last.stride == 0 || last.offset >= maxBufferSize ? 0 : (maxBufferSize - last.offset) / last.stride;
            m_MaxInstances = std::min(m_MaxInstances, fit);
        }
    }
    if (m_MaxInstances == 0)
    {
        TEVRA_LOG_WARNING(
            "Instancing: the instancing buffers of this pass hold no instance; it is drawn without instancing.");
        // Zero must not remain as the limit: the draw loops would take chunks of no instances and
        // never advance. The sentinel makes them return early instead.
        m_MaxInstances = kNoInstancing;
        return;
    }

    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        if (stages == nullptr || stages[stage] == nullptr)
            continue;
        // Ordinary values are appended after the instanced ones. The sort is stable and unique
        // keeps the first of equal names, so a name declared both ways counts as instanced.
        for (const ValueParameter& value : stages[stage]->GetValueParams())
            m_NameMap.push_back(NameMapEntry{value.m_NameIndex, kNameOrdinaryValue});
        for (const ConstantBufferParameter& buffer : stages[stage]->GetConstantBuffers())
        {
            if (buffer.m_Kind == kConstantBufferInstancing)
                continue;
            for (const ValueParameter& value : buffer.m_ValueParams)
                m_NameMap.push_back(NameMapEntry{value.m_NameIndex, kNameOrdinaryValue});
        }
    }
    std::stable_sort(m_NameMap.begin(), m_NameMap.end(),
                     [](const NameMapEntry& a, const NameMapEntry& b) { return a.nameID < b.nameID; });
    auto unique = std::unique(m_NameMap.begin(), m_NameMap.end(),
                              [](const NameMapEntry& a, const NameMapEntry& b) { return a.nameID == b.nameID; });
    m_NameMap.resize_uninitialized(static_cast<size_t>(unique - m_NameMap.begin()));
}

// Binary search, valid only on the map that Init has sorted and stripped of duplicates.
int32_t InstancingBatcher::FindNameKind(int32_t nameID) const
{
    auto found = std::lower_bound(m_NameMap.begin(), m_NameMap.end(), nameID,
                                  [](const NameMapEntry& entry, int32_t id) { return entry.nameID < id; });
    return found != m_NameMap.end() && found->nameID == nameID ? found->kind : kNameNotListed;
}

// Tells whether a sheet's values can all be supplied per instance. Names that the map doesn't list
// are tolerated; a name read as an ordinary value is refused, since one draw can hold only one
// value for it.
bool InstancingBatcher::IsCompatible(const ShaderPropertySheet& sheet) const
{
    // Textures and buffers are stored after the numeric kinds, so this holds only for a sheet
    // without them.
    if (sheet.GetKindBegin(kShaderPropTexture) != sheet.GetPropertyCount())
        return false;
    for (int i = 0; i < sheet.GetPropertyCount(); ++i)
    {
        if (sheet.GetArraySize(i) > 1)
            return false;
        const int32_t shape = i < sheet.GetKindEnd(kShaderPropFloat)    ? kNameInstancedScalar
                              : i < sheet.GetKindEnd(kShaderPropVector) ? kNameInstancedVector
                                                                        : kNameInstancedMatrix;
        const int32_t kind = FindNameKind(sheet.GetName(i));
        if (kind != kNameNotListed && kind != shape)
            return false;
    }
    return true;
}

// Returns how many whole entries fit in slotCount and reports where the lighting slots lie. An
// output is left untouched when the program doesn't read that data, so callers should initialise
// it. With SH and lightmaps, SH starts at slot 1 and the lightmaps at 10 - 2 = 8; 25 slots hold 2
// instances.
int InstancingBatcher::GetLightingStride(int slotCount, int* shSlot, int* occlusionSlot, int* lightmapSlot) const
{
    const int slots = SlotsPerInstance(m_BuiltinMask);
    if (shSlot != nullptr && (m_BuiltinMask & kSHBuiltins) != 0)
        *shSlot = 1;
    if (occlusionSlot != nullptr && (m_BuiltinMask & kOcclusionBuiltin) != 0)
        *occlusionSlot = (m_BuiltinMask & kSHBuiltins) != 0 ? 8 : 1;
    if (lightmapSlot != nullptr && (m_BuiltinMask & kLightmapBuiltins) != 0)
        *lightmapSlot = slots - 2;
    return slotCount / slots;
}

// Computes the upload sizes for a chunk, rebinds flexible buffers to match and gets the memory to
// fill. instanceCount must be at least 1, because the unsigned subtraction below would wrap at
// zero.
void InstancingBatcher::SizeBuffers(GfxDevice& device, uint32_t instanceCount, BufferUpdate& update) const
{
    const uint32_t flags = GetInstancingSupportFlags();
    const size_t count = m_BufferKeys.size();
    uint32_t bound = instanceCount;
    // Rounding the count to steps of 32 lets chunks of similar length share one binding: 40
    // instances bind as 64, unless the limit is lower.
    if (m_FlexibleCount && (flags & kInstancingCountCapped) != 0)
        bound = std::min(m_MaxInstances, RoundUp(instanceCount, 32));
    dynamic_array<uint64_t> keys(m_BufferKeys, kMemTempAlloc);
    const auto& properties = m_Properties.GetProperties();
    for (size_t b = 0; b < count; ++b)
    {
        if (m_LastEnding[b] == kNoInstancing)
            continue;
        const InstancedProperty& last = properties[m_LastEnding[b]];
        // The last instance needs space only up to its last property, not a full stride. Only real
        // instances are uploaded, even when the bound size is rounded up.
        update.sizes[b] = static_cast<uint64_t>(instanceCount - 1) * last.stride + PropertyEnd(last);
        if (m_FlexibleCount)
        {
            const uint64_t size =
                (flags & kInstancingExactBufferSize) != 0
                    ? update.sizes[b]
                    : RoundUp(static_cast<uint32_t>((bound - 1) * last.stride + PropertyEnd(last)), 2048);
            keys[b] = (m_BufferKeys[b] & 0xFFFFFFFFull) | (size << 32);
        }
    }
    if (m_FlexibleCount)
    {
        // The device gets the new keys and the ones bound so far; the record is updated right
        // after so that the next chunk passes the correct old keys.
        device.SetConstantBufferBindings(keys.data(), update.boundKeys.data(), count, static_cast<int>(bound));
        update.boundKeys = keys;
    }
    device.AllocateConstantBufferUpdates(update.blocks.data(), update.sizes.data(), count);
}

// Callers pass either nodes or a call, not both. The node source is copied, but its entries and
// nodes are only pointers, so that memory must outlive the job.
void InstancingBatcher::SubmitPack(GfxDevice& device, BufferUpdate& update, int firstInstance, int instanceCount,
                                   const InstancedNodeSource* nodes, const InstancedDrawCallData* call,
                                   RenderNodeQueue* queue) const
{
    InstancedPackJob* job = TEVRA_NEW(InstancedPackJob, kMemTempJobAlloc)();
    job->list = m_Properties;
    for (void* block : update.blocks)
        job->destinations.push_back(static_cast<uint8_t*>(block));
    job->firstInstance = firstInstance;
    job->instanceCount = instanceCount;
    job->shared = m_PropertySource;
    if (nodes != nullptr)
        job->nodes = *nodes;
    if (call != nullptr)
        job->call.emplace(*call);
    JobFence fence;
    ScheduleJob(fence, &InstancedPackJob::Run, job);
    // The job reads the queue's nodes, so the queue has to know the fence before it may change or
    // free them.
    if (queue != nullptr)
        queue->AddReadFence(fence);
    // The blocks may still be being written at this point; the fence tells the device which job
    // fills them.
    device.UpdateConstantBuffers(fence, update.blocks.data(), update.boundKeys.data(), update.sizes.data(),
                                 m_BufferKeys.size());
}

// Puts the declared keys back, with an instance count of 0, so that the next BufferUpdate starts
// from what is really bound.
void InstancingBatcher::UnbindFlexibleBuffers(GfxDevice& device, BufferUpdate& update) const
{
    if (!m_FlexibleCount)
        return;
    device.SetConstantBufferBindings(m_BufferKeys.data(), update.boundKeys.data(), m_BufferKeys.size(), 0);
    update.boundKeys = m_BufferKeys;
}

// Draws a node batch. Two splits overlap: instances are packed in chunks of up to the limit, and
// each chunk is drawn in runs of equal mesh and sub-mesh. With a limit of 4 and meshes A A A B B
// B, the first chunk draws three A and one B, the second the other two B.
void InstancingBatcher::RenderInstances(GfxDevice& device, RenderNodeQueue& queue, const InstanceEntrySlot* slots,
                                        int slotCount, uint32_t channelMask, PrepareInstancedDrawFunc* prepare) const
{
    if (m_MaxInstances == kNoInstancing || slots == nullptr || slotCount <= 0 || prepare == nullptr)
        return;
    InstancedNodeSource source;
    int shSlot = 0;
    int occlusionSlot = 0;
    int lightmapSlot = 0;
    const int instanceCount = GetLightingStride(slotCount, &shSlot, &occlusionSlot, &lightmapSlot);
    if (instanceCount <= 0)
        return;
    source.entries = slots;
    source.stride = SlotsPerInstance(m_BuiltinMask);
    source.nodes = queue.GetNodes();
    source.nodeCount = queue.GetNodeCount();
    for (int k = 0; k < 7; ++k)
        source.shSlots[k] = shSlot + k;
    source.occlusionSlot = occlusionSlot;
    source.lightmapSlots[0] = lightmapSlot;
    source.lightmapSlots[1] = lightmapSlot + 1;

    auto itemOf = [&](int instance) { return ReadBatchItem(slots[static_cast<size_t>(instance) * source.stride]); };
    // Checks every index up front, because the loop and the pack jobs index the node array without
    // testing again.
    for (int i = 0; i < instanceCount; ++i)
        FAIL_IF(itemOf(i).nodeIndex >= queue.GetNodeCount(),
                "Instancing: batch item %d names render node %u of %u; the batch is not drawn", i, itemOf(i).nodeIndex,
                queue.GetNodeCount());

    const RenderNode& firstNode = queue.GetNodes()[itemOf(0).nodeIndex];
    // Culling direction is device state and not an instanced value, so it is taken from the first
    // node and holds for the whole batch. Without instanced matrices that node's transform applies
    // to all instances too.
    if ((m_BuiltinMask & kMatrixBuiltins) != 0)
        device.SetBackfaceMode((firstNode.transformInfo.transformType & kTransformOddNegativeScale) != 0);
    else
        device.SetWorldMatrixAndType(firstNode.transformInfo.worldMatrix, firstNode.transformInfo.transformType);

    BufferUpdate update(m_BufferKeys);
    ShaderPropertySheet baseInstance(kMemTempAlloc);
    MeshDrawBuffers draw;
    bool prepared = false;
    uint32_t offset = 0;
    int i = 0;
    while (i < instanceCount)
    {
        // The offset is the position inside the current chunk; reaching the limit starts a new
        // one, which is packed below.
        if (offset == m_MaxInstances)
            offset = 0;
        const int first = i;
        const RenderBatchItem item = itemOf(first);
        const RenderNode& node = queue.GetNodes()[item.nodeIndex];
        bool newMesh = first == 0;
        if (!newMesh)
        {
            const RenderBatchItem previous = itemOf(first - 1);
            // Compared with the previous instance even across a chunk border, so a run cut by the
            // limit reuses the draw buffers already prepared.
            newMesh =
                queue.GetNodes()[previous.nodeIndex].meshWord != node.meshWord || previous.subMeshIndex != item.subMeshIndex;
        }
        int length = 1;
        while (first + length < instanceCount && offset + static_cast<uint32_t>(length) < m_MaxInstances)
        {
            const RenderBatchItem next = itemOf(first + length);
            if (queue.GetNodes()[next.nodeIndex].meshWord != node.meshWord || next.subMeshIndex != item.subMeshIndex)
                break;
            ++length;
        }
        // The whole chunk is packed once, before its first run; the later runs only move the base
        // instance.
        if (offset == 0)
        {
            const uint32_t batch = std::min(m_MaxInstances, static_cast<uint32_t>(instanceCount - first));
            SizeBuffers(device, batch, update);
            SubmitPack(device, update, first, static_cast<int>(batch), &source, nullptr, &queue);
        }
        if (newMesh)
            prepared = prepare(device, GetMeshRenderingData(node), channelMask, item.subMeshIndex, draw);
        // When preparing failed, the run isn't drawn but still advances the offset, since its
        // structs were packed and the following runs must find theirs.
        if (prepared)
        {
            // The base is passed as a float; the added half keeps truncation on the right integer,
            // as 3.5 gives 3 even after a small rounding error.
            baseInstance.SetFloat(BaseInstanceIDName(), 0, static_cast<float>(offset) + 0.5f);
            device.SetShaderPropertiesCopied(baseInstance);
            DrawBuffersRange range = draw.range;
            range.instanceCount = static_cast<uint32_t>(length);
            range.baseInstance = 0;
            device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides, draw.streamCount,
                               &range, 1, draw.declaration);
        }
        offset += static_cast<uint32_t>(length);
        i += length;
    }
    UnbindFlexibleBuffers(device, update);
}

void InstancingBatcher::RenderProcedural(GfxDevice& device, const ShaderPropertySheet& sheet, bool oddNegativeScale,
                                         const MeshRenderingData& mesh, int subMeshIndex, uint32_t channelMask,
                                         const InstancedDrawCallData* callData, int instanceCount) const
{
    if (m_MaxInstances == kNoInstancing)
        return;
    device.SetBackfaceMode(oddNegativeScale);
    MeshDrawBuffers draw;
    if (!mesh.PrepareDraw(device, subMeshIndex, channelMask, draw))
        return;
    int count = instanceCount;
    // The length of the object-to-world array serves as the count when the caller gives none.
    // Without that array the count is 0 and nothing is drawn.
    if (callData == nullptr || instanceCount < 0)
    {
        const int32_t matrices = GetBuiltinInstancedProperties()[kInstancedObjectToWorld].arrayNameID;
        const int index = sheet.FindPropertyIndex(matrices, kShaderPropMatrix);
        count = index >= 0 ? sheet.GetArraySize(index) : 0;
    }

    ShaderPropertySheet values(kMemTempAlloc);
    for (int i = 0; i < sheet.GetPropertyCount(); ++i)
    {
        if (i >= sheet.GetKindBegin(kShaderPropTexture))
        {
            CopyProperty(sheet, i, values);
            continue;
        }
        // Instanced values are left out because the pack job reads them from the arrays, and names
        // the program doesn't list are dropped.
        if (FindNameKind(sheet.GetName(i)) == kNameOrdinaryValue)
            CopyProperty(sheet, i, values);
    }
    values.SetFloat(BaseInstanceIDName(), 0, 0.0f);
    device.SetShaderPropertiesCopied(values);

    // Without a call record of the caller's, the instances read the sheet's arrays; the jobs are
    // done before this returns, so the sheet is borrowed rather than shared.
    std::optional<InstancedDrawCallData> ownCall;
    if (callData == nullptr)
    {
        // The instances are lit by the ambient probe of the settings in force.
        Vector4f ambient[7] = {};
        if (const RenderSettings* settings = GetRenderSettings())
            settings->GetAmbientProbeInUse().GetShaderConstants(ambient);
        // A shared pointer built on an empty owner only points at the sheet: it neither keeps it
        // alive nor deletes it.
        ownCall.emplace(std::shared_ptr<const ShaderPropertySheet>(std::shared_ptr<void>(), &sheet), ambient, nullptr,
                        nullptr, nullptr);
        callData = &*ownCall;
    }

    BufferUpdate update(m_BufferKeys);
    for (int first = 0; first < count;)
    {
        // With a limit of 500, 1200 instances go out as 500, 500 and 200.
        const int chunk = static_cast<int>(std::min(m_MaxInstances, static_cast<uint32_t>(count - first)));
        SizeBuffers(device, static_cast<uint32_t>(chunk), update);
        SubmitPack(device, update, first, chunk, nullptr, callData, nullptr);
        DrawBuffersRange range = draw.range;
        range.instanceCount = static_cast<uint32_t>(chunk);
        range.baseInstance = static_cast<uint32_t>(first);
        device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides, draw.streamCount,
                           &range, 1, draw.declaration);
        first += chunk;
    }
    UnbindFlexibleBuffers(device, update);
}

// Fills flexible buffers at full capacity with default values. Returns false, touching nothing,
// when the buffers have a fixed size or the pass has no instancing.
bool InstancingBatcher::SetupDefaultBuffers(GfxDevice& device) const
{
    if (!m_FlexibleCount || m_MaxInstances == kNoInstancing)
        return false;
    BufferUpdate update(m_BufferKeys);
    SizeBuffers(device, m_MaxInstances, update);
    const ShaderPropertySheet empty(kMemTempAlloc);
    const Vector4f noLight[7] = {};
    const InstancedDrawCallData defaults(std::shared_ptr<const ShaderPropertySheet>(std::shared_ptr<void>(), &empty),
                                         noLight, nullptr, nullptr, nullptr);
    // Only instance 0 is packed; the rest of each buffer is uploaded as zeros rather than as
    // whatever the temporary memory held.
    dynamic_array<uint8_t*> destinations(kMemTempAlloc);
    for (size_t b = 0; b < update.blocks.size(); ++b)
    {
        if (update.blocks[b] != nullptr)
            std::memset(update.blocks[b], 0, update.sizes[b]);
        destinations.push_back(static_cast<uint8_t*>(update.blocks[b]));
    }
    // Runs directly on this thread and not as a job, so the local empty sheet and call record live
    // long enough.
    PackInstancedPropertiesFromCall(m_Properties, destinations.data(), 0, 1, nullptr, defaults);
    // An empty fence, as the memory is already filled when the device receives it.
    JobFence none;
    device.UpdateConstantBuffers(none, update.blocks.data(), update.boundKeys.data(), update.sizes.data(),
                                 m_BufferKeys.size());
    return true;
}
