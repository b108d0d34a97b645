/*
 * Provides a graphics device that records instead of drawing: as a rule an operation appends its
 * name and a 64-bit digest of its arguments to a call log, then hands on to the GfxDevice base
 * class or updates a little state here. Buffers are plain CPU memory, compute objects are running
 * numbers, and read-backs return the colour of the last colour clear. BeginFrame empties the call,
 * draw, clear and profile-event lists, so they date from the latest one. Logging also checks the
 * calling thread against the device's owner; a call from another thread is reported and counted,
 * yet still goes ahead.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include <algorithm>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include <cstring>
#include <type_traits>
#include <vector>
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/PluginCustomBlit.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/TextureArrayUploadBytes.h"
#include "Runtime/GfxDevice/SharedCallbackData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// FNV-1a over the arguments' bytes; texts by their characters.
class ArgumentDigest
{
public:
    // Folds the bytes in one at a time, xor first and multiply second, so order matters: {1, 2}
    // and {2, 1} give different digests. No length goes in, so a caller that joins arrays of
    // varying length has to add the lengths itself, as UpdateComputeResources does. With size 0
    // the data pointer is not read.
    void AddBytes(const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
        {
            m_Value ^= bytes[i];
            m_Value *= 0x100000001B3ull;
        }
    }
    void Add(const char* text)
    {
        // A null text adds the single byte 0xFF, while an empty string adds its single terminating
        // 0, so the two stay distinct in the log.
        if (text == nullptr)
        {
            AddBytes("\xFF", 1);
            return;
        }
        // The terminator goes in too and marks where the text ends: "ab" followed by "c" differs
        // from "a" followed by "bc", which would otherwise be the same three bytes.
        AddBytes(text, std::strlen(text) + 1);
    }
    // A pointer that is not a text is digested as its address, so the record tells which object
    // was passed and not what it held, and the digest can change from run to run. Texts do not
    // come here: the const char* overload wins as the non-template of two equally good matches.
    template <typename T>
    void Add(const T& value)
    {
        // Plain values and records without padding: their bytes are their value.
        static_assert(std::is_trivially_copyable_v<T>, "digested arguments are plain values");
        AddBytes(&value, sizeof(T));
    }
    uint64_t Get() const { return m_Value; }

private:
    // The 64-bit FNV-1a starting value. It is also the digest of no bytes, so this number is what
    // a null or empty array leaves in a record.
    uint64_t m_Value = 0xCBF29CE484222325ull;
};

// Surfaces are recorded by their texture ID (0 for none).
TextureID SurfaceTextureOf(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? surface->textureID : 0;
}

// Buffers are recorded by their compute handle (0 for none).
uint32_t ComputeHandleOf(const GfxBuffer* buffer)
{
    return buffer != nullptr ? buffer->GetComputeBufferID() : 0;
}

// One count for the whole process, not one per device. It is atomic because the calls it counts
// come from threads other than the owner.
std::atomic<uint64_t> s_ThreadViolations{0};
// How many AnyThreadScope objects are open on this thread. It is a depth and not a flag, so that
// leaving an inner scope does not end the exemption of the outer one.
thread_local int t_AnyThreadDepth = 0;

// The operations any thread may call on the device, each with why; every other operation must
// come from the thread that owns the device.
const NullGfxDevice::AnyThreadOperation kAnyThreadOperations[] = {
    {"AllocTextureID", "texture IDs come from the device layer's thread-safe allocator; loading threads take them"},
    {"FreeTextureID", "texture IDs go back to the same thread-safe allocator from any thread"},
    {"CreateRenderSurfaceTextureID", "the threaded client asks for a surface's texture ID as it makes the surface record"},
    {"CreateBuffer", "a threaded client creates buffer records on its own thread, before the render thread sees them"},
    {"GetVertexDeclaration", "the vertex declaration cache is shared by every thread that draws"},
    {"ScheduleDynamicVBOGeometryJobs",
     "chunks that are already mapped need nothing of the device (mapping ones are checked where they map)"},
    {"OnGfxThreadChanged", "the notice of a new device thread comes from the thread that takes the device over"},
    {"AcquireThreadOwnership", "it is how a thread takes the device (taking it from a live owner is checked there)"},
};
} // namespace

// Looks the operation up by its text, so an entry of the table has to be spelled exactly like the
// name given to Record; a renamed operation would silently lose its exemption. The result points
// into the static table and stays valid; null means that the owner has to make the call.
const NullGfxDevice::AnyThreadOperation* NullGfxDevice::FindAnyThreadOperation(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const AnyThreadOperation& operation : kAnyThreadOperations)
    {
        if (strcmp(operation.name, name) == 0)
            return &operation;
    }
    return nullptr;
}

// Reads and resets the count in one atomic step, so a violation counted at the same moment lands
// either in this result or in the next one and is not lost.
uint64_t NullGfxDevice::TakeThreadViolationCount()
{
    return s_ThreadViolations.exchange(0, std::memory_order_relaxed);
}

// Exempts the current thread from the ownership check until the scope ends. The depth is
// thread-local, so the scope has to be destroyed on the thread that made it, and work it hands to
// another thread is not covered.
NullGfxDevice::AnyThreadScope::AnyThreadScope()
{
    ++t_AnyThreadDepth;
}

NullGfxDevice::AnyThreadScope::~AnyThreadScope()
{
    --t_AnyThreadDepth;
}

// Reports a call by a thread that does not own the device. It neither blocks nor refuses anything:
// the operation runs on after the log line. Owner 0 means that the device has been released and
// not taken again, and then a call from whichever thread is a violation.
void NullGfxDevice::CheckCallingThread(const char* operation) const
{
    if (t_AnyThreadDepth > 0)
        return;
    const uint64_t caller = GetCurrentGfxThreadID();
    // Pairs with the release store in ReleaseThreadOwnership and the exchange in
    // AcquireThreadOwnership, so the check works from the latest hand-over this thread can see.
    const uint64_t owner = m_OwnerThread.load(std::memory_order_acquire);
    if (owner == caller)
        return;
    s_ThreadViolations.fetch_add(1, std::memory_order_relaxed);
    if (owner == 0)
        TEVRA_LOG_ERROR("NullGfxDevice: %s called on thread %llu while no thread owns the device", operation,
                        static_cast<unsigned long long>(caller));
    else
        TEVRA_LOG_ERROR("NullGfxDevice: %s called on thread %llu while thread %llu owns the device", operation,
                        static_cast<unsigned long long>(caller), static_cast<unsigned long long>(owner));
}

// Appends one entry to the call log. The arguments are digested in the order given with nothing
// between them, so their order and types are part of the result: the same number passed as a
// 32-bit and as a 64-bit value gives different digests. The name is stored as passed and has to
// outlive the log, which the string literals used here do.
template <typename... Args>
void NullGfxDevice::Record(const char* name, const Args&... args)
{
    // Operations in the table skip the check. ScheduleDynamicVBOGeometryJobs is in it and still
    // checks for itself when it would have to map a chunk.
    if (FindAnyThreadOperation(name) == nullptr)
        CheckCallingThread(name);
    ArgumentDigest digest;
    (digest.Add(args), ...);
    // The exempt operations can arrive from several threads at once, so the append is locked. The
    // digest is finished before this point, which keeps hashing large uploads out of the spin
    // lock.
    SpinLock::AutoLock lock(m_CallsLock);
    m_Calls.push_back(CallRecord{name, digest.Get()});
}

// The creating thread owns the device from the start, so the calls made in the body pass the
// ownership check. To hand the device on, that thread calls ReleaseThreadOwnership and the next
// one then calls AcquireThreadOwnership.
NullGfxDevice::NullGfxDevice()
    : GfxThreadableDevice(kGfxRendererNull, kMemGfxDevice),
      m_OwnerThread(GetCurrentGfxThreadID()),
      m_Viewport(0.0f, 0.0f, 1024.0f, 768.0f),
      m_ScissorRect(0.0f, 0.0f, 0.0f, 0.0f),
      m_Calls(kMemGfxDevice),
      m_Draws(kMemGfxDevice),
      m_Clears(kMemGfxDevice),
      m_ProfileEvents(kMemGfxDevice),
      m_VertexDeclarations(GetGfxThreadingMode())
{
    // Named with its class because virtual dispatch in a constructor does not go below the class
    // under construction anyway. The call also gives the immediate-mode attributes their first
    // values.
    NullGfxDevice::InvalidateState();
    m_Stereo.Initialize(nullptr, this);
    // InvalidateState has just logged itself; a new device is to begin with an empty log.
    m_Calls.clear();
}

NullGfxDevice::~NullGfxDevice()
{
    // Its buffers are this device's to delete.
    ReleaseDeviceBuffers();
    // This and the release above run here and not in a base destructor, because by then virtual
    // calls no longer reach this class's overrides.
    DestroyDynamicVBO();
}

// Counts the entries of the current log, which goes back to the last BeginFrame, or to
// construction if there was none. Names are compared by text, so a misspelt one yields 0 and not
// an error.
size_t NullGfxDevice::CountCalls(const char* name) const
{
    size_t count = 0;
    for (const CallRecord& call : m_Calls)
        count += std::strcmp(call.name, name) == 0 ? 1 : 0;
    return count;
}

void NullGfxDevice::InvalidateState()
{
    Record("InvalidateState");
    GfxDevice::InvalidateState();
    // The immediate-mode attributes go back to their defaults (white, texture coordinate (0, 0));
    // the state set for the next primitives (shader pass, properties) stays.
    m_Current = Vertex{Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector2f(0, 0), ColorRGBAf(1, 1, 1, 1)};
}

void NullGfxDevice::BeginPluginEvent()
{
    Record("BeginPluginEvent");
    GfxDevice::BeginPluginEvent();
}

void NullGfxDevice::EndPluginEvent()
{
    Record("EndPluginEvent");
    GfxDevice::EndPluginEvent();
}

void NullGfxDevice::SetShaderHardwareTier(int tier)
{
    Record("SetShaderHardwareTier", tier);
    GfxDevice::SetShaderHardwareTier(tier);
}

void NullGfxDevice::SetDeviceSetting(int value)
{
    Record("SetDeviceSetting", value);
    GfxDevice::SetDeviceSetting(value);
}

// Records the clear twice: as a digest in the call log and as plain values in m_Clears, where they
// can be read back. A null colour is taken as (0, 0, 0, 0), also when the colour flag is set.
void NullGfxDevice::Clear(uint32_t clearFlags, const ColorRGBAf* color, float depth, uint32_t stencil)
{
    const ColorRGBAf clearColor = color != nullptr ? *color : ColorRGBAf(0, 0, 0, 0);
    Record("Clear", clearFlags, clearColor, depth, stencil);
    m_Clears.push_back(ClearRecord{clearFlags, clearColor, depth, stencil});
    // A clear of depth or stencil alone leaves the held colour as it was. There is one held colour
    // for the device, not one per target, so ReadPixels sees the last colour clear whichever
    // target it went to.
    if ((clearFlags & kGfxClearColor) != 0)
    {
        const float channels[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
        for (int i = 0; i < 4; ++i)
        {
            // Clamps to 0..1 and then rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128,
            // 1.0 becomes 255.5 and is cut to 255, and -0.2 becomes 0. Without the clamp a value
            // such as 2.0 would not fit the byte.
            const float c = channels[i] < 0.0f ? 0.0f : (channels[i] > 1.0f ? 1.0f : channels[i]);
            m_HeldColor[i] = static_cast<uint8_t>(c * 255.0f + 0.5f);
        }
    }
}

void NullGfxDevice::SetInvertProjectionMatrix(bool invert)
{
    Record("SetInvertProjectionMatrix", invert);
    GfxDevice::SetInvertProjectionMatrix(invert);
}

namespace
{
// The one state object of a description, made on first use.
template <typename Map, typename State>
const typename Map::mapped_type* FindOrMakeState(Map& states, const State& state)
{
    // Equal descriptions share one object, so comparing two returned pointers tells whether the
    // states are equal. Callers keep the address while further states are added, so Map has to be
    // a container whose elements stay in place when it grows.
    auto it = states.find(state);
    if (it == states.end())
        it = states.emplace(state, typename Map::mapped_type{state}).first;
    return &it->second;
}
} // namespace

// The object belongs to the device and lives in its map, so callers do not delete it. The depth,
// stencil and raster versions below work the same way on their own maps.
const DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    Record("CreateBlendState", state);
    return FindOrMakeState(m_BlendStates, state);
}

const DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    Record("CreateDepthState", state);
    return FindOrMakeState(m_DepthStates, state);
}

const DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    Record("CreateStencilState", state);
    return FindOrMakeState(m_StencilStates, state);
}

const DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    Record("CreateRasterState", state);
    return FindOrMakeState(m_RasterStates, state);
}

// The setters record the description the object was made from, so that equal states give
// equal digests whichever device made the object.
void NullGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    // Binding null is recorded as the default description, so in the log it cannot be told from
    // binding an object made from a default GfxBlendState. The member below does keep the null.
    // The other three state setters follow the same pattern.
    Record("SetBlendState", state != nullptr ? state->sourceState : GfxBlendState());
    m_BlendState = state;
}

void NullGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    Record("SetRasterState", state != nullptr ? state->sourceState : GfxRasterState());
    m_RasterState = state;
}

void NullGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Record("SetDepthState", state != nullptr ? state->sourceState : GfxDepthState());
    m_DepthState = state;
}

void NullGfxDevice::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    Record("SetStencilState", state != nullptr ? state->sourceState : GfxStencilState(), stencilRef);
    m_StencilState = state;
}

void NullGfxDevice::BlendBarrier()
{
    Record("BlendBarrier");
}

void NullGfxDevice::SetStencilRefBits(int bits)
{
    Record("SetStencilRefBits", bits);
    GfxDevice::SetStencilRefBits(bits);
}

void NullGfxDevice::SetSRGBWrite(bool enable)
{
    Record("SetSRGBWrite", enable);
    m_SRGBWrite = enable;
    // Marks the state as changed since the last draw; BeforeDrawCall takes the mark away again.
    // The sRGB setting itself ends up in a draw record when ImmediateEnd reads it.
    m_Frame.stateDirty = true;
}

void NullGfxDevice::SetUserBackfaceMode(bool invert)
{
    Record("SetUserBackfaceMode", invert);
    m_Frame.userBackfaceMode = invert;
    m_Frame.stateDirty = true;
}

void NullGfxDevice::SetForceCullMode(int cullMode)
{
    Record("SetForceCullMode", cullMode);
    m_Frame.forceCullMode = cullMode;
    m_Frame.stateDirty = true;
}

void NullGfxDevice::SetWireframe(bool wireframe)
{
    Record("SetWireframe", wireframe);
    m_Wireframe = wireframe;
    m_Frame.stateDirty = true;
}

void NullGfxDevice::SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType)
{
    Record("SetWorldMatrixAndType", world, transformType);
    GfxDevice::SetWorldMatrixAndType(world, transformType);
}

void NullGfxDevice::SetWorldMatrix(const Matrix4x4f& world)
{
    Record("SetWorldMatrix", world);
    GfxDevice::SetWorldMatrix(world);
}

void NullGfxDevice::SetViewMatrix(const Matrix4x4f& view)
{
    Record("SetViewMatrix", view);
    GfxDevice::SetViewMatrix(view);
}

void NullGfxDevice::SetProjectionMatrix(const Matrix4x4f& projection)
{
    Record("SetProjectionMatrix", projection);
    GfxDevice::SetProjectionMatrix(projection);
}

void NullGfxDevice::UpdateViewProjectionMatrix()
{
    Record("UpdateViewProjectionMatrix");
    GfxDevice::UpdateViewProjectionMatrix();
}

void NullGfxDevice::SetStereoActiveEyes(uint32_t eyeMask)
{
    Record("SetStereoActiveEyes", eyeMask);
    GfxDevice::SetStereoActiveEyes(eyeMask);
}

void NullGfxDevice::SetBackfaceMode(bool oddNegativeScale)
{
    Record("SetBackfaceMode", oddNegativeScale);
    m_BackfaceMode = oddNegativeScale;
    m_Frame.stateDirty = true;
}

void NullGfxDevice::SetViewport(const Rectf& rect)
{
    Record("SetViewport", rect);
    // Kept for ImmediateEnd, which copies the viewport of that moment into the draw record.
    m_Viewport = rect;
}

void NullGfxDevice::SetScissorRect(const Rectf& rect)
{
    Record("SetScissorRect", rect);
    m_ScissorRect = rect;
    // Setting a rectangle also switches scissoring on. DisableScissor clears this flag alone and
    // leaves the rectangle in place.
    m_ScissorEnabled = true;
}

void NullGfxDevice::DisableScissor()
{
    Record("DisableScissor");
    m_ScissorEnabled = false;
}

void NullGfxDevice::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    // The array goes into a digest of its own and that number into the record, since Record takes
    // plain values and would otherwise see just the pointer. A null array or a count of 0 or less
    // adds no bytes, and the count is recorded beside the digest.
    ArgumentDigest bindings;
    if (textures != nullptr && count > 0)
        bindings.AddBytes(textures, size_t(count) * sizeof(GfxTextureParam));
    Record("SetTextures", stage, count, bindings.Get());
}

void NullGfxDevice::SetExtraShaderBindings(ShaderType stage, int count, const uint64_t* bindings)
{
    ArgumentDigest values;
    if (bindings != nullptr && count > 0)
        values.AddBytes(bindings, size_t(count) * sizeof(uint64_t));
    Record("SetExtraShaderBindings", stage, count, values.Get());
}

void NullGfxDevice::SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings)
{
    Record("SetTextureParams", texture, settings);
}

namespace
{
uint64_t DigestOfSheet(const ShaderPropertySheet& sheet)
{
    // Flattens the sheet into a temporary array and digests that, so two sheets with the same
    // flattened contents give the same record wherever they lie in memory. WriteFlattened is given
    // no size: the array has to be GetFlattenedSize() bytes long beforehand.
    dynamic_array<uint8_t> flat(kMemTempAlloc);
    flat.resize_uninitialized(size_t(sheet.GetFlattenedSize()));
    sheet.WriteFlattened(flat.data());
    ArgumentDigest digest;
    digest.AddBytes(flat.data(), flat.size());
    return digest.Get();
}
} // namespace

void NullGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& sheet)
{
    Record("SetShaderPropertiesCopied", DigestOfSheet(sheet));
}

void NullGfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& sheet)
{
    Record("SetShaderPropertiesShared", DigestOfSheet(sheet));
}

namespace
{
// The first section of prepared values (those outside constant buffers): entries of the value's
// position in the parameters' list and its element count, then its bytes, up to the section's
// end. An entry naming no value of the parameters ends the reading: what follows is not trusted.
void ReadNullPreparedValues(const GpuProgramParameters& parameters, const uint8_t* values,
                            std::map<int32_t, std::vector<float>>& out)
{
    // Positions in this list fall into three runs: first the scalars, then the vectors, then the
    // rest. An entry carries no type of its own, so its size follows from the run its position
    // falls in. The function gets no length for the block, which therefore has to contain a
    // kSectionEnd.
    const dynamic_array<ValueParameter>& list = parameters.GetValueParams();
    const uint32_t scalars = parameters.GetScalarCount(), vectors = parameters.GetVectorCount();
    size_t at = 0;
    for (;;)
    {
        uint32_t header = 0;
        // The block is raw bytes, so headers and values are copied out and not read through a cast
        // pointer, which would put demands on alignment.
        std::memcpy(&header, values + at, sizeof(header));
        at += sizeof(header);
        // Compared as a whole word before it is split, because the end mark would otherwise be
        // read as a position and a count.
        if (header == GpuProgramParameters::kSectionEnd)
            return;
        // The low 16 bits are the position and the high 16 bits the count: 0x00020001 is position
        // 1 with 2 elements.
        const uint32_t position = header & 0xFFFFu, count = header >> 16;
        if (position >= list.size())
            return;
        // With 1 scalar and 3 vectors, position 0 takes 1 float per element, positions 1 to 3 take
        // 4, and position 4 onwards takes 16. For the header 0x00020001 that makes 2 * 4 = 8
        // floats, so the next header lies 32 bytes after these values begin.
        const uint32_t floats = position < scalars ? 1u : position < scalars + vectors ? 4u : 16u;
        // Keyed by name index and not by position, as GetPreparedValue looks it up. If two
        // positions carry the same name index, the later entry replaces the earlier one.
        std::vector<float>& value = out[list[position].m_NameIndex];
        value.resize(size_t(floats) * count);
        std::memcpy(value.data(), values + at, value.size() * sizeof(float));
        at += value.size() * sizeof(float);
    }
}
} // namespace

// Binds programs for the whole set of stages at once and unpacks their prepared values for
// GetPreparedValue. The three arrays are parallel, with kShaderTypeCount entries; single entries
// may be null.
void NullGfxDevice::SetShadersThreadable(const GpuProgram* const programs[kShaderTypeCount],
                                         const GpuProgramParameters* const parameters[kShaderTypeCount],
                                         const uint8_t* const values[kShaderTypeCount])
{
    ArgumentDigest stages;
    // These are the bytes of the pointers, so the record tells which programs and parameter sets
    // were bound. The prepared values are not part of it.
    stages.AddBytes(programs, sizeof(GpuProgram*) * kShaderTypeCount);
    stages.AddBytes(parameters, sizeof(GpuProgramParameters*) * kShaderTypeCount);
    Record("SetShadersThreadable", stages.Get());
    m_ActiveShaderStages = GetActiveShaderStages(programs);
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        // Emptied for unused stages as well, so that a stage without parameters does not go on
        // answering with the values of the previous binding.
        m_PreparedValues[type].clear();
        if (parameters[type] != nullptr && values[type] != nullptr)
            ReadNullPreparedValues(*parameters[type], values[type], m_PreparedValues[type]);
    }
}

// Returns null for a stage out of range and for a name without a prepared value. The vector
// belongs to the device and lasts until the next SetShadersThreadable clears the map, so a caller
// must not hold the pointer across that call.
const std::vector<float>* NullGfxDevice::GetPreparedValue(ShaderType stage, int32_t nameIndex) const
{
    if (stage < 0 || stage >= kShaderTypeCount)
        return nullptr;
    const auto found = m_PreparedValues[stage].find(nameIndex);
    return found == m_PreparedValues[stage].end() ? nullptr : &found->second;
}

bool NullGfxDevice::IsShaderActive(ShaderType stage) const
{
    // The range is tested before the shift, because shifting by a negative count or by 32 or more
    // is undefined.
    return stage >= 0 && stage < kShaderTypeCount && (m_ActiveShaderStages & (1u << stage)) != 0;
}

void NullGfxDevice::DestroySubProgram(void* subProgramData)
{
    Record("DestroySubProgram", subProgramData);
}

// Null data is recorded as the digest of no bytes beside the given size, so it differs from an
// upload of real contents of that size.
void NullGfxDevice::UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size)
{
    ArgumentDigest contents;
    if (data != nullptr)
        contents.AddBytes(data, size);
    Record("UpdateConstantBuffer", key, contents.Get(), size);
}

void NullGfxDevice::SetConstantBufferBindings(const uint64_t* keys, const uint64_t* previousKeys, uint64_t count,
                                              int stage)
{
    // Both arrays need count entries. The current keys go in first and the previous ones after
    // them, so swapping the two arrays changes the record.
    ArgumentDigest bindings;
    bindings.AddBytes(keys, count * sizeof(uint64_t));
    bindings.AddBytes(previousKeys, count * sizeof(uint64_t));
    Record("SetConstantBufferBindings", bindings.Get(), count, stage);
}

void NullGfxDevice::AllocateConstantBufferUpdates(void** blocks, const uint64_t* sizes, uint64_t count)
{
    Record("AllocateConstantBufferUpdates", count);
    GfxDevice::AllocateConstantBufferUpdates(blocks, sizes, count);
}

void NullGfxDevice::UpdateConstantBuffers(JobFence& fence, void** blocks, const uint64_t* keys, const uint64_t* sizes,
                                          uint64_t count)
{
    Record("UpdateConstantBuffers", count);
    GfxDevice::UpdateConstantBuffers(fence, blocks, keys, sizes, count);
}

namespace
{
// A buffer whose contents are ordinary memory, allocated at full size on creation. The methods
// below cast GfxBuffer to this type without a check, so they may be given nothing but buffers that
// CreateBuffer of this class made.
class NullGfxBuffer : public GfxBuffer
{
public:
    NullGfxBuffer(ComputeBufferID id, const GfxBufferDesc& desc) : GfxBuffer(id, desc), bytes(kMemGfxDevice)
    {
        bytes.resize_initialized(size_t(desc.size));
    }
    dynamic_array<uint8_t> bytes;
    // The range opened by BeginBufferWrite and closed by EndBufferWrite. Both are 0 while no write
    // is open, and there is room for one open write per buffer.
    uint32_t writeOffset = 0;
    uint32_t writeSize = 0;
};

uint64_t DigestOf(const void* data, size_t size)
{
    ArgumentDigest digest;
    if (data != nullptr)
        digest.AddBytes(data, size);
    return digest.Get();
}

// Compute programs and constant buffers have small running numbers in place of pointers. Turning
// them back into numbers keeps the records the same from run to run, which real addresses would
// not be.
uint64_t HandleNumber(const void* object)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
}

// The buffer's bytes [offset, offset + size), or null (reported) when they are not all there.
uint8_t* BufferRange(const char* operation, GfxBuffer* buffer, uint32_t offset, uint64_t size)
{
    FAIL_IF_V(buffer == nullptr, nullptr, "%s without a buffer", operation);
    NullGfxBuffer& target = static_cast<NullGfxBuffer&>(*buffer);
    // The sum is taken in 64 bits. In 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10
    // and seem to fit.
    FAIL_IF_V(uint64_t(offset) + size > target.bytes.size(), nullptr,
              "%s: %llu bytes at %u do not fit a buffer of %zu bytes", operation,
              static_cast<unsigned long long>(size), offset, target.bytes.size());
    return target.bytes.data() + offset;
}
} // namespace

GfxBuffer* NullGfxDevice::CreateBuffer(const GfxBufferDesc& desc)
{
    // fetch_add returns the old count, hence the + 1: a count of 0 gives the first buffer ID 1,
    // which leaves 0 to mean "no buffer" in ComputeHandleOf. It is atomic because buffers may be
    // created on threads that do not own the device.
    const ComputeBufferID id = m_BufferCount.fetch_add(1, std::memory_order_relaxed) + 1;
    Record("CreateBuffer", id, desc.size, desc.stride, desc.target, desc.usage);
    return TEVRA_NEW(NullGfxBuffer, kMemGfxDevice)(id, desc);
}

// Shared by UpdateBuffer and UploadBuffer, which differ in the logged name alone. The data has to
// cover the whole buffer, since the copy takes its length from the buffer. Null data leaves the
// contents alone and is recorded as the digest of no bytes. A null buffer is reported and leaves
// no entry in the call log.
void NullGfxDevice::ReplaceBufferContents(const char* operation, GfxBuffer* buffer, const void* data, uint32_t flags)
{
    FAIL_IF(buffer == nullptr, "%s without a buffer", operation);
    NullGfxBuffer& target = static_cast<NullGfxBuffer&>(*buffer);
    if (data != nullptr && !target.bytes.empty())
        memcpy(target.bytes.data(), data, target.bytes.size());
    Record(operation, ComputeHandleOf(buffer), DigestOf(data, target.bytes.size()), flags);
}

void NullGfxDevice::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    ReplaceBufferContents("UpdateBuffer", buffer, data, flags);
}

void NullGfxDevice::UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    ReplaceBufferContents("UploadBuffer", buffer, data, flags);
}

// Opens a range for writing and returns a pointer straight into the buffer's memory, so what the
// caller writes is there at once, before EndBufferWrite. A second call on the same buffer replaces
// the open range. A range that does not fit is refused with null, opens nothing and is not logged.
void* NullGfxDevice::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    FAIL_IF_V(buffer == nullptr, nullptr, "BeginBufferWrite without a buffer");
    NullGfxBuffer& target = static_cast<NullGfxBuffer&>(*buffer);
    // Offset 0 with size 0 asks for the whole buffer: on a buffer of 256 bytes it opens, and logs,
    // 256 bytes at 0. Size 0 at another offset stays an empty range.
    if (offset == 0 && size == 0)
        size = uint32_t(target.bytes.size());
    FAIL_IF_V(uint64_t(offset) + size > target.bytes.size(), nullptr,
              "BeginBufferWrite: %u bytes at %u do not fit a buffer of %zu bytes", size, offset, target.bytes.size());
    target.writeOffset = offset;
    target.writeSize = size;
    Record("BeginBufferWrite", ComputeHandleOf(buffer), offset, size);
    return target.bytes.data() + offset;
}

void NullGfxDevice::EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten)
{
    FAIL_IF(buffer == nullptr, "EndBufferWrite without a buffer");
    NullGfxBuffer& target = static_cast<NullGfxBuffer&>(*buffer);
    // The contents are digested here because at BeginBufferWrite the caller has not written them
    // yet. The length is held to the open range: after opening 64 bytes, a report of 100 digests
    // 64, while the record still shows the 100. With no write open the digest covers no bytes.
    const uint32_t written = std::min(bytesWritten, target.writeSize);
    Record("EndBufferWrite", ComputeHandleOf(buffer), bytesWritten,
           DigestOf(target.bytes.data() + target.writeOffset, written));
    target.writeOffset = target.writeSize = 0;
}

void NullGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    // Has to come before the deletion, because the handle is read from the buffer itself.
    Record("DeleteBuffer", ComputeHandleOf(buffer));
    TEVRA_DELETE(static_cast<NullGfxBuffer*>(buffer), kMemGfxDevice);
}

// Gives a view of the live contents, not a copy: later writes show through it, and it ends with
// the buffer. The buffer must not be null.
const uint8_t* NullGfxDevice::GetBufferBytes(const GfxBuffer* buffer)
{
    return static_cast<const NullGfxBuffer*>(buffer)->bytes.data();
}

void NullGfxDevice::SetGlobalConstantBufferData(const void* block)
{
    Record("SetGlobalConstantBufferData", block);
}

// The source is recorded by its contents and length, so compiling the same source again gives an
// equal entry. The program itself comes from the base class.
GpuProgram* NullGfxDevice::CreateGpuProgram(int programType, const dynamic_array<uint8_t>& source,
                                            CreateGpuProgramOutput& output)
{
    ArgumentDigest contents;
    contents.AddBytes(source.data(), source.size());
    Record("CreateGpuProgram", programType, contents.Get(), static_cast<uint64_t>(source.size()));
    return GfxDevice::CreateGpuProgram(programType, source, output);
}

void NullGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    // Recorded as present or absent and not by address, so the entry is the same in every run.
    Record("DestroyGpuProgram", program != nullptr);
    GfxDevice::DestroyGpuProgram(program);
}

void NullGfxDevice::SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset)
{
    ArgumentDigest contents;
    contents.AddBytes(data, size);
    Record("SetComputeBufferData", ComputeHandleOf(buffer), contents.Get(), size, offset);
}

void NullGfxDevice::UpdateSkinBonePoses(GfxBuffer* bones, SkinPoseData* pose)
{
    // -1 stands for a missing pose, which keeps it apart from a pose with 0 bones.
    Record("UpdateSkinBonePoses", ComputeHandleOf(bones), pose != nullptr ? pose->boneCount : -1);
    GfxDevice::UpdateSkinBonePoses(bones, pose);
}

void NullGfxDevice::SkinOnGPU(const GpuSkinningSources& sources, void* unused, GfxBuffer* bones, GfxBuffer* destination,
                              int vertexCount, int bonesPerVertex, uint32_t channels)
{
    Record("SkinOnGPU", ComputeHandleOf(sources.vertices), ComputeHandleOf(sources.skin), ComputeHandleOf(bones),
           ComputeHandleOf(destination), vertexCount, bonesPerVertex, channels);
    GfxDevice::SkinOnGPU(sources, unused, bones, destination, vertexCount, bonesPerVertex, channels);
}

void NullGfxDevice::ApplyBlendShape(GfxBuffer* vertices, GfxBuffer* blendShapeVertices, int firstVertex,
                                    int vertexCount, uint32_t channels, float weight)
{
    Record("ApplyBlendShape", ComputeHandleOf(vertices), ComputeHandleOf(blendShapeVertices), firstVertex, vertexCount,
           channels, weight);
    GfxDevice::ApplyBlendShape(vertices, blendShapeVertices, firstVertex, vertexCount, channels, weight);
}

// The layout is digested as raw bytes, and the declaration comes from the device's cache. Threads
// other than the owner may call this, as the table above says, so nothing here may touch state
// that belongs to the owning thread.
VertexDeclaration* NullGfxDevice::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    ArgumentDigest channels;
    channels.AddBytes(&layout, sizeof(layout));
    Record("GetVertexDeclaration", channels.Get());
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

void NullGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                const uint32_t* strides, int streamCount, const DrawBuffersRange* ranges,
                                int rangeCount, VertexDeclaration* declaration)
{
    // Handles, strides and ranges are joined into one digest, with streamCount and rangeCount
    // recorded next to it. Missing strides are left out altogether, unlike in DrawBuffersIndirect,
    // which puts a 0 in their place. The declaration is recorded by its address.
    ArgumentDigest streams;
    for (int i = 0; i < streamCount && vertexBuffers != nullptr; ++i)
    {
        streams.Add(ComputeHandleOf(vertexBuffers[i]));
        if (strides != nullptr)
            streams.Add(strides[i]);
    }
    if (ranges != nullptr && rangeCount > 0)
        streams.AddBytes(ranges, sizeof(DrawBuffersRange) * static_cast<size_t>(rangeCount));
    Record("DrawBuffers", ComputeHandleOf(indexBuffer), indexStride, streamCount, rangeCount, streams.Get(),
           static_cast<const void*>(declaration));
}

void NullGfxDevice::EndGeometryJob(uint32_t& jobSlot)
{
    Record("EndGeometryJob", jobSlot);
    GfxDevice::EndGeometryJob(jobSlot);
}

void NullGfxDevice::SyncPendingJobFences()
{
    Record("SyncPendingJobFences");
    GfxDevice::SyncPendingJobFences();
}

void NullGfxDevice::EndGeometryJobs(int count)
{
    Record("EndGeometryJobs", count);
    GfxDevice::EndGeometryJobs(count);
}

void NullGfxDevice::ScheduleGeometryJobs(JobFunc* function, const GeometryJobInstruction* jobs, int count)
{
    Record("ScheduleGeometryJobs", count);
    GfxDevice::ScheduleGeometryJobs(function, jobs, count);
}

uint32_t NullGfxDevice::ScheduleDynamicVBOGeometryJobs(uint32_t jobSlot, JobForEachFunc* function, JobFunc* combine,
                                                       GeometryJobFenceCallback* notify, DynamicVBOGeometryJobSet* set,
                                                       int count, const DynamicVBOBufferDesc* vertexChunk,
                                                       const DynamicVBOBufferDesc* indexChunk)
{
    // Chunks that are already mapped need nothing of the device: the threaded client hands such a
    // group to the jobs on its own thread.
    const bool maps = (vertexChunk != nullptr && vertexChunk->writePointer == nullptr) ||
                      (indexChunk != nullptr && indexChunk->writePointer == nullptr);
    // The table exempts this operation, so Record below does not check the thread. A chunk without
    // a write pointer still has to be mapped, which is work for the owner, and so that case is
    // checked here. A null chunk needs no mapping.
    if (maps)
        CheckCallingThread("ScheduleDynamicVBOGeometryJobs");
    Record("ScheduleDynamicVBOGeometryJobs", jobSlot, count,
                        vertexChunk != nullptr ? vertexChunk->count : 0u, indexChunk != nullptr ? indexChunk->count : 0u);
    return GfxDevice::ScheduleDynamicVBOGeometryJobs(jobSlot, function, combine, notify, set, count, vertexChunk,
                                                     indexChunk);
}

void NullGfxDevice::DrawBuffersWithJobFence(const DynamicVBOBufferDesc* vertexChunk, uint32_t vertexStride,
                                            const DynamicVBOBufferDesc* indexChunk, uint32_t indexStride,
                                            uint32_t jobSlot, const DrawBuffersRange* ranges, int rangeCount,
                                            VertexDeclaration* declaration)
{
    ArgumentDigest digest;
    // The two chunks are not part of the record; strides, job slot and ranges are.
    if (ranges != nullptr && rangeCount > 0)
        digest.AddBytes(ranges, sizeof(DrawBuffersRange) * static_cast<size_t>(rangeCount));
    Record("DrawBuffersWithJobFence", vertexStride, indexStride, jobSlot, rangeCount, digest.Get(),
           static_cast<const void*>(declaration));
    GfxDevice::DrawBuffersWithJobFence(vertexChunk, vertexStride, indexChunk, indexStride, jobSlot, ranges, rangeCount,
                                       declaration);
}

void NullGfxDevice::ReleaseSharedGeometryData(const SharedMeshData* data)
{
    Record("ReleaseSharedGeometryData", static_cast<const void*>(data));
    GfxDevice::ReleaseSharedGeometryData(data);
}

void NullGfxDevice::SetFrameTimingInfo(const FrameTimingInfo& info)
{
    Record("SetFrameTimingInfo", info);
    m_FrameTimingInfo = info;
}

void NullGfxDevice::SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    Record("SetSurfaceScale", surface, widthScale, heightScale);
}

RenderSurfaceBase* NullGfxDevice::CreateRenderColorSurface(TextureID id, int width, int height, int samples, int depth,
                                                           int mipLimit, int dimension, GraphicsFormat format,
                                                           uint32_t flags)
{
    Record("CreateRenderColorSurface", id, width, height, samples, depth, mipLimit, dimension,
           static_cast<uint32_t>(format), flags);
    return GfxDevice::CreateRenderColorSurface(id, width, height, samples, depth, mipLimit, dimension, format, flags);
}

RenderSurfaceBase* NullGfxDevice::CreateRenderDepthSurface(TextureID id, int width, int height, int samples, int depth,
                                                           int dimension, int depthFormat, uint32_t flags)
{
    Record("CreateRenderDepthSurface", id, width, height, samples, depth, dimension, depthFormat, flags);
    return GfxDevice::CreateRenderDepthSurface(id, width, height, samples, depth, dimension, depthFormat, flags);
}

void NullGfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    // Logged first: the base class receives the pointer by reference and may change it, and the
    // record is meant to show the surface the caller passed.
    Record("DestroyRenderSurface", surface);
    GfxDevice::DestroyRenderSurface(surface);
}

void NullGfxDevice::ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst)
{
    Record("ResolveColorSurface", src, dst);
}

void NullGfxDevice::ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst)
{
    Record("ResolveDepthSurface", src, dst);
}

RenderSurfaceBase* NullGfxDevice::GetActiveRenderColorSurface(int index) const
{
    // The negative case is ruled out before the cast, which would turn -1 into a huge unsigned
    // index. Null therefore means that no such colour target is part of the current setup, and
    // ReadPixels takes that as reading the display.
    return index >= 0 && static_cast<uint32_t>(index) < m_ActiveTargets.colorCount ? m_ActiveTargets.color[index]
                                                                                   : nullptr;
}

uint32_t NullGfxDevice::GetRenderSurfaceRecordSize(bool) const
{
    return sizeof(RenderSurfaceBase);
}

// No memory or device object is created for a surface here, so the answer depends on
// m_FailSurfaceCreation alone. Setting that flag makes colour and depth surfaces alike take their
// failure path.
bool NullGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, GraphicsFormat format)
{
    Record("CreateColorRenderSurfacePlatform", surface, static_cast<uint32_t>(format));
    return !m_FailSurfaceCreation;
}

bool NullGfxDevice::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    Record("CreateDepthRenderSurfacePlatform", surface, depthFormat);
    return !m_FailSurfaceCreation;
}

void NullGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Record("DestroyRenderSurfacePlatform", surface);
}

bool NullGfxDevice::AsyncUploadBegin(TextureID id, int dimension, int width, int height, int mipCount, void** record)
{
    Record("AsyncUploadBegin", id, dimension, width, height, mipCount);
    return GfxDevice::AsyncUploadBegin(id, dimension, width, height, mipCount, record);
}

void NullGfxDevice::DiscardContents(RenderSurfaceBase*& surface)
{
    Record("DiscardContents", SurfaceTextureOf(surface));
}

void NullGfxDevice::SetRenderSurfaceColorOption(RenderSurfaceBase* surface, bool enable)
{
    Record("SetRenderSurfaceColorOption", SurfaceTextureOf(surface), enable);
}

void NullGfxDevice::SetRenderSurfaceDepthOption(RenderSurfaceBase* surface, bool enable)
{
    Record("SetRenderSurfaceDepthOption", SurfaceTextureOf(surface), enable);
}

void NullGfxDevice::SetRenderSurfaceSampler(RenderSurfaceBase* surface, int filter, int anisotropy, bool wrap,
                                            float mipBias)
{
    Record("SetRenderSurfaceSampler", SurfaceTextureOf(surface), filter, anisotropy, wrap, mipBias);
}

void NullGfxDevice::SetRenderDepthSurfaceSampler(RenderSurfaceBase* surface, bool compare, int filter, int anisotropy,
                                                 bool wrap, float mipBias)
{
    Record("SetRenderDepthSurfaceSampler", SurfaceTextureOf(surface), compare, filter, anisotropy, wrap, mipBias);
}

void NullGfxDevice::SetRenderSurfaceUsage(RenderSurfaceBase* surface, uint32_t flags)
{
    Record("SetRenderSurfaceUsage", SurfaceTextureOf(surface), flags);
}

void NullGfxDevice::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    ArgumentDigest targets;
    targets.AddBytes(&setup, sizeof(setup));
    Record("SetRenderTargetsImpl", targets.Get());
    // A copy of the setup, which still points at the caller's surfaces;
    // GetActiveRenderColorSurface hands those pointers out until the next call replaces them.
    m_ActiveTargets = setup;
}

void NullGfxDevice::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    Record("BeginRenderPassImpl", setup.attachments.size(), setup.subPasses.size(), setup.depthAttachment);
    GfxDevice::BeginRenderPassImpl(setup);
}

void NullGfxDevice::NextSubPassImpl()
{
    Record("NextSubPassImpl", GetCurrentSubPassIndex());
    GfxDevice::NextSubPassImpl();
}

void NullGfxDevice::EndRenderPassImpl()
{
    Record("EndRenderPassImpl");
    GfxDevice::EndRenderPassImpl();
}

TextureID NullGfxDevice::AllocTextureID()
{
    // The base class runs before the record here, against the usual order, because the new ID is
    // what gets recorded.
    const TextureID id = GfxDevice::AllocTextureID();
    Record("AllocTextureID", id);
    return id;
}

void NullGfxDevice::CreateRenderSurfaceTextureID(RenderSurfaceBase* surface)
{
    Record("CreateRenderSurfaceTextureID", surface);
}

void NullGfxDevice::FreeTextureID(TextureID id)
{
    Record("FreeTextureID", id);
    GfxDevice::FreeTextureID(id);
}

void NullGfxDevice::RegisterNativeTexture(TextureID id, void* nativeTexture, int kind)
{
    Record("RegisterNativeTexture", id, nativeTexture, kind);
    GfxDevice::RegisterNativeTexture(id, nativeTexture, kind);
}

void NullGfxDevice::UnregisterNativeTexture(TextureID id)
{
    Record("UnregisterNativeTexture", id);
    GfxDevice::UnregisterNativeTexture(id);
}

void NullGfxDevice::ReplaceTexture(void* context, TextureID dst, TextureID src)
{
    Record("ReplaceTexture", context, dst, src);
    GfxDevice::ReplaceTexture(context, dst, src);
}

namespace
{
// Takes the int sizes of the texture uploads, where 0 or a negative size means no data. With two
// overloads, a uint8_t pointer together with a size_t is ambiguous, as either one fits one
// argument better. That is why callers with a size_t cast the pointer to const void*.
uint64_t DigestOf(const uint8_t* data, int dataSize)
{
    ArgumentDigest digest;
    if (data != nullptr && dataSize > 0)
        digest.AddBytes(data, static_cast<size_t>(dataSize));
    return digest.Get();
}
} // namespace

void NullGfxDevice::UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width,
                                    int height, GraphicsFormat format, int mipCount, uint32_t flags)
{
    Record("UploadTexture2D", id, dimension, DigestOf(data, dataSize), dataSize, width, height,
           static_cast<uint32_t>(format), mipCount, flags);
}

void NullGfxDevice::UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int mip, int x, int y,
                                           int width, int height, GraphicsFormat format, uint32_t uploadFlags)
{
    Record("UploadTextureSubData2D", id, DigestOf(data, dataSize), dataSize, mip, x, y, width, height,
           static_cast<uint32_t>(format), uploadFlags);
}

void NullGfxDevice::UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                      GraphicsFormat format, int mipCount, uint32_t flags)
{
    Record("UploadTextureCube", id, DigestOf(data, dataSize), dataSize, faceDataSize, size,
           static_cast<uint32_t>(format), mipCount, flags);
}

void NullGfxDevice::UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                                    GraphicsFormat format, int mipCount, uint32_t flags)
{
    Record("UploadTexture3D", id, DigestOf(data, dataSize), dataSize, width, height, depth,
           static_cast<uint32_t>(format), mipCount, flags);
}

void NullGfxDevice::DeleteTexture(TextureID id)
{
    Record("DeleteTexture", id);
    // Drops the native resource the ID stood for. The ID itself is not given back here; that is
    // what FreeTextureID does.
    GetTextureIdMap().SetResource(id, nullptr);
}

void NullGfxDevice::UploadTexture2DArray(TextureID id, const uint8_t* data, int dataSize, int width, int height,
                                         int depth, GraphicsFormat format, int mipCount, uint32_t flags)
{
    // The digest covers every slice, not only the first.
    const size_t bytes = size_t(Texture2DArrayUploadBytes(dataSize, depth));
    // dataSize is recorded as passed, while the digest runs over the byte count worked out from it
    // and the depth. The caller's data has to be that long.
    Record("UploadTexture2DArray", id, DigestOf(static_cast<const void*>(data), bytes), dataSize, width, height, depth,
           static_cast<uint32_t>(format), mipCount, flags);
}

void NullGfxDevice::UploadTextureCubeArray(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                           int count, GraphicsFormat format, int mipCount, uint32_t flags)
{
    // Six faces of faceDataSize bytes per cube.
    const size_t bytes = size_t(TextureCubeArrayUploadBytes(faceDataSize, count));
    Record("UploadTextureCubeArray", id, DigestOf(static_cast<const void*>(data), bytes), dataSize, faceDataSize, size,
           count, static_cast<uint32_t>(format), mipCount, flags);
}

void NullGfxDevice::GenerateMips(RenderSurfaceBase* surface)
{
    Record("GenerateMips", surface);
}

void NullGfxDevice::CopyTexture(TextureID src, TextureID dst)
{
    Record("CopyTexture", src, dst);
}

void NullGfxDevice::CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst,
                                      int dstElement, int dstMip)
{
    Record("CopyTextureRegion", src, srcElement, srcMip, srcMipCount, dst, dstElement, dstMip);
}

void NullGfxDevice::CopyTextureRect(TextureID src, int srcElement, int srcMip, int x, int y, int width, int height,
                                    TextureID dst, int dstElement, int dstMip, int dstX, int dstY)
{
    Record("CopyTextureRect", src, srcElement, srcMip, x, y, width, height, dst, dstElement, dstMip, dstX, dstY);
}

void NullGfxDevice::UpdateExternalTexture(TextureID id, uint32_t value1, uint32_t value2, uint32_t value3,
                                          const void* data, uint32_t dataSize, uint32_t value4)
{
    ArgumentDigest bytes;
    if (data != nullptr)
        bytes.AddBytes(data, dataSize);
    Record("UpdateExternalTexture", id, value1, value2, value3, dataSize, value4, bytes.Get());
}

uint64_t NullGfxDevice::CreateExternalTexture(TextureID id, int format, int flags, int width, int height)
{
    Record("CreateExternalTexture", id, format, flags, width, height);
    return GfxDevice::CreateExternalTexture(id, format, flags, width, height);
}

void NullGfxDevice::BeforeFramePresent()
{
    Record("BeforeFramePresent");
}

// Starts a new recording. The lists are emptied here and not in EndFrame, so that a finished frame
// can still be looked at until the next one begins.
void NullGfxDevice::BeginFrame()
{
    {
        // The inner block gives the lock back before Record below, which takes the same lock.
        SpinLock::AutoLock lock(m_CallsLock);
        m_Calls.clear();
    }
    m_Draws.clear();
    m_Clears.clear();
    m_ProfileEvents.clear();
    // Logged after the clearing, so that BeginFrame is itself the first entry the owning thread
    // adds to the new log.
    Record("BeginFrame");
    m_Frame.insideFrame = true;
    m_Frame.stateDirty = true;
}

void NullGfxDevice::EndFrame()
{
    Record("EndFrame");
    // A frame counts when it was begun: a second EndFrame in a row is logged but does not raise
    // the count.
    if (m_Frame.insideFrame)
        ++m_FrameCount;
    m_Frame.insideFrame = false;
}

void NullGfxDevice::InvokeOnDeviceThread(DeviceThreadFunction fn)
{
    Record("InvokeOnDeviceThread", fn);
    GfxDevice::InvokeOnDeviceThread(fn);
}

void NullGfxDevice::PresentFrame()
{
    Record("PresentFrame");
    ++m_PresentCount;
    // The shell presents its displays, as it does for every device.
    PresentWithStats(m_FrameCount, m_PresentCount);
}

void NullGfxDevice::PresentFrameWithParam(int presentParam)
{
    Record("PresentFrameWithParam", presentParam);
    GfxDevice::PresentFrameWithParam(presentParam);
}

void NullGfxDevice::FlushCommands()
{
    Record("FlushCommands");
}

void NullGfxDevice::FinishRendering()
{
    Record("FinishRendering");
}

uint32_t NullGfxDevice::InsertCPUFence()
{
    Record("InsertCPUFence");
    return GfxDevice::InsertCPUFence();
}

void NullGfxDevice::WaitOnCPUFence(uint32_t fence)
{
    // Returns at once; no GPU work is pending that a caller could wait for.
    Record("WaitOnCPUFence", fence);
}

void NullGfxDevice::AcquireThreadOwnership()
{
    // A device is taken only once its last owner has given it up.
    const uint64_t caller = GetCurrentGfxThreadID();
    // The exchange takes the device and learns the previous owner in one step, so two threads
    // cannot both believe they took it from nobody. Its acquire half also makes visible what the
    // last owner wrote before releasing.
    const uint64_t previous = m_OwnerThread.exchange(caller, std::memory_order_acq_rel);
    // Taking the device from a live owner is counted and logged, but it does happen: if thread 9
    // acquires while 7 owns, 9 is the owner afterwards and the next call from 7 is reported.
    // Acquiring a device one already owns is no violation.
    if (previous != 0 && previous != caller)
    {
        s_ThreadViolations.fetch_add(1, std::memory_order_relaxed);
        TEVRA_LOG_ERROR("NullGfxDevice: AcquireThreadOwnership on thread %llu while thread %llu owns the device",
                        static_cast<unsigned long long>(caller), static_cast<unsigned long long>(previous));
    }
    Record("AcquireThreadOwnership");
}

void NullGfxDevice::ReleaseThreadOwnership()
{
    // Has to come before the owner is reset. The operation is not in the table of exceptions, so
    // logging it afterwards would report this very thread for calling a device nobody owns.
    Record("ReleaseThreadOwnership");
    m_OwnerThread.store(0, std::memory_order_release);
}

// Emits a vertex with whatever normal, colour and texture coordinate are current, so attributes
// have to be set before the vertex they belong to. Setting red, a vertex, blue, a vertex gives one
// red and one blue vertex. Outside ImmediateBegin and ImmediateEnd the call is logged and then
// dropped.
void NullGfxDevice::ImmediateVertex(float x, float y, float z)
{
    Record("ImmediateVertex", x, y, z);
    if (!m_InPrimitive)
        return;
    m_Current.position = Vector3f(x, y, z);
    m_Primitive.vertices.push_back(m_Current);
}

void NullGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record("ImmediateNormal", x, y, z);
    m_Current.normal = Vector3f(x, y, z);
}

void NullGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record("ImmediateColor", r, g, b, a);
    m_Current.color = ColorRGBAf(r, g, b, a);
}

void NullGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record("ImmediateTexCoordAll", x, y, z);
    // The vertex record has room for two coordinates; z shows up in the call's digest and nowhere
    // else.
    m_Current.uv = Vector2f(x, y);
}

void NullGfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    Record("ImmediateTexCoord", unit, x, y, z);
    // The record keeps the first unit's coordinates.
    if (unit == 0)
        m_Current.uv = Vector2f(x, y);
}

void NullGfxDevice::ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    Record("ImmediateBegin", type, channelMask);
    // An unfinished primitive is thrown away without becoming a draw. The current attributes are
    // kept apart from it in m_Current and so carry over from before this call.
    m_Primitive = DrawRecord();
    m_Primitive.type = type;
    m_Primitive.channelMask = channelMask;
    m_InPrimitive = true;
}

void NullGfxDevice::ImmediateEnd()
{
    Record("ImmediateEnd");
    // Without a matching ImmediateBegin no draw is added. A primitive that was begun but got no
    // vertices does become a draw, with an empty vertex list.
    if (!m_InPrimitive)
        return;
    m_InPrimitive = false;
    // Viewport, projection and sRGB setting are taken as they are now, not as they were at
    // ImmediateBegin, so a change made between the two applies to the whole primitive.
    m_Primitive.viewport = m_Viewport;
    m_Primitive.projection = GetProjectionMatrix();
    m_Primitive.sRGBWrite = m_SRGBWrite;
    m_Draws.push_back(std::move(m_Primitive));
    // The move leaves the old record in an unspecified state, so it is replaced by a fresh one.
    m_Primitive = DrawRecord();
}

void NullGfxDevice::BeforeDrawCall()
{
    Record("BeforeDrawCall");
    // From here on the flag tells whether state has changed since this draw; the setters and
    // BeginFrame raise it again.
    m_Frame.stateDirty = false;
}

void NullGfxDevice::AfterDrawCall()
{
    Record("AfterDrawCall");
}

void NullGfxDevice::RestoreDeviceState(const char* reason)
{
    Record("RestoreDeviceState", reason);
}

// Fills the destination with the held clear colour, 4 bytes per pixel and rows without padding, so
// it needs width * height * 4 bytes. Nothing is read from a target; destX and destY are recorded
// but do not shift the output. The call is logged before the checks, so refused reads appear in
// the log too.
bool NullGfxDevice::ReadPixels(void* destination, int left, int bottom, int width, int height, int destX, int destY)
{
    Record("ReadPixels", left, bottom, width, height, destX, destY);
    const RenderSurfaceBase* target = GetActiveRenderColorSurface(0);
    // An offscreen colour target sets the bounds by its own size. With no target, or with the back
    // buffer bound, the bounds are those given to SetDisplaySize.
    const bool offscreen = target != nullptr && target->backBuffer == 0;
    const int64_t targetWidth = offscreen ? target->width : m_DisplayWidth;
    const int64_t targetHeight = offscreen ? target->height : m_DisplayHeight;
    FAIL_IF_V(destination == nullptr, false, "ReadPixels was given no destination");
    // The sums are taken in 64 bits so that a large left plus width cannot wrap and pass. On a
    // target 1024 wide, left 1000 allows a width of 24 but not 25.
    FAIL_IF_V(left < 0 || bottom < 0 || width <= 0 || height <= 0 || left + int64_t(width) > targetWidth ||
                  bottom + int64_t(height) > targetHeight,
              false, "Trying to read pixels out of bounds: (%d, %d) %d x %d of a %lld x %lld target", left, bottom,
              width, height, (long long)targetWidth, (long long)targetHeight);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int64_t i = 0, count = int64_t(width) * height; i < count; ++i)
        memcpy(out + i * 4, m_HeldColor, 4);
    return true;
}

// Takes edges and not a size: right and top lie just outside the area, so left 10 and right 74
// read 64 pixels. The image may be larger than the area; the pixels go to its corner at (0, 0).
// ReadPixels is called from here, so a read that passes the image check leaves two entries in the
// log.
bool NullGfxDevice::ReadbackImage(int left, int bottom, int right, int top, ImageReference& image)
{
    Record("ReadbackImage", left, bottom, right, top);
    const int64_t width = int64_t(right) - left, height = int64_t(top) - bottom;
    FAIL_IF_V(image.GetImageData() == nullptr || width > image.GetWidth() || height > image.GetHeight(), false,
              "ReadbackImage was given an image of %d x %d without room for %lld x %lld pixels", image.GetWidth(),
              image.GetHeight(), (long long)width, (long long)height);
    // The held colour stands for every pixel of the target; the bounds are those of a real read.
    std::vector<uint8_t> read(std::max<size_t>(size_t(std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0)) * 4, 4));
    // Empty and reversed areas are turned down here and not above. For left 10 and right 10 the
    // width is 0, the vector still has its minimum of 4 bytes and so a valid pointer, and
    // ReadPixels refuses the width.
    if (!ReadPixels(read.data(), left, bottom, int(width), int(height), 0, 0))
        return false;
    image.BlitImage(0, 0, ImageReference(int(width), int(height), int(width) * 4, kTexFormatRGBA32, read.data()));
    return true;
}

void NullGfxDevice::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                          int height)
{
    Record("GrabIntoRenderTexture", SurfaceTextureOf(color), SurfaceTextureOf(depth), x, y, width, height);
}

void NullGfxDevice::ResetFrameStats()
{
    Record("ResetFrameStats");
    ++m_FrameStatsResets;
    GfxDevice::ResetFrameStats();
}

void NullGfxDevice::BeginFrameStats()
{
    Record("BeginFrameStats");
    GfxDevice::BeginFrameStats();
}

void NullGfxDevice::EndFrameStats()
{
    Record("EndFrameStats");
    GfxDevice::EndFrameStats();
}

void NullGfxDevice::SaveStats()
{
    Record("SaveStats");
    GfxDevice::SaveStats();
}

void NullGfxDevice::RestoreStats()
{
    Record("RestoreStats");
    GfxDevice::RestoreStats();
}

void NullGfxDevice::SynchronizeStats()
{
    Record("SynchronizeStats");
}

void NullGfxDevice::SetDepthBias(float bias, float slopeBias)
{
    Record("SetDepthBias", bias, slopeBias);
    GfxDevice::SetDepthBias(bias, slopeBias);
}

void NullGfxDevice::BeginProfileEvent(const ProfilerMarker* marker)
{
    Record("BeginProfileEvent", marker);
    // Begin and end events go into one list in call order, told apart by the flag, so the nesting
    // can be rebuilt from it.
    m_ProfileEvents.push_back(ProfileEvent{marker, true});
}

void NullGfxDevice::EndProfileEvent(const ProfilerMarker* marker)
{
    Record("EndProfileEvent", marker);
    m_ProfileEvents.push_back(ProfileEvent{marker, false});
}

void NullGfxDevice::SetTextureName(TextureID id, const char* name)
{
    // The name is digested by its characters, so the record does not depend on where the string
    // lies, and a null name is accepted.
    Record("SetTextureName", id, name);
}

void NullGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    Record("SetRenderSurfaceName", surface, name);
}

int NullGfxDevice::ExecuteCallback(PluginCallback fn, int eventId, void* data, uint64_t dataSize)
{
    // The data is recorded by its presence: a threaded client hands over a copy.
    Record("ExecuteCallback", fn, eventId, data != nullptr);
    return GfxDevice::ExecuteCallback(fn, eventId, data, dataSize);
}

void NullGfxDevice::DrawBuffersIndirect(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                                        const uint32_t* strides, int streamCount, VertexDeclaration* declaration,
                                        ComputeBufferID arguments, uint32_t argumentsOffset)
{
    ArgumentDigest streams;
    for (int i = 0; i < streamCount && vertexBuffers != nullptr; ++i)
    {
        // A missing stride array adds 0 for that stream, so it gives the same digest as an array
        // of zeros.
        streams.Add(ComputeHandleOf(vertexBuffers[i]));
        streams.Add(strides != nullptr ? strides[i] : 0u);
    }
    Record("DrawBuffersIndirect", ComputeHandleOf(indexBuffer), indexStride, streamCount, streams.Get(),
           declaration != nullptr, arguments, argumentsOffset);
}

void NullGfxDevice::ReserveSharedGeometryBuffer(int kind, uint64_t elementCount, uint32_t stride)
{
    Record("ReserveSharedGeometryBuffer", kind, elementCount, stride);
    GfxDevice::ReserveSharedGeometryBuffer(kind, elementCount, stride);
}

void NullGfxDevice::BeginDynamicBatching(uint32_t shaderChannels, uint32_t channelsInDynamicVBO, uint32_t stride,
                                         const void* channelInfo, uint32_t vertexCount, uint32_t indexCount,
                                         GfxPrimitiveType topology)
{
    Record("BeginDynamicBatching", shaderChannels, channelsInDynamicVBO, stride, channelInfo != nullptr, vertexCount,
           indexCount, topology);
    GfxDevice::BeginDynamicBatching(shaderChannels, channelsInDynamicVBO, stride, channelInfo, vertexCount, indexCount,
                                    topology);
}

void NullGfxDevice::DynamicBatchMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex,
                                     uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                     uint64_t layoutWord, uint32_t flags, uint32_t color)
{
    // Indices are 2 bytes each, so 6 of them digest 12 bytes. The vertices are not digested; the
    // record has just their range.
    Record("DynamicBatchMesh", world, firstVertex, vertexCount, DigestOf(static_cast<const void*>(indices),
           indices != nullptr ? size_t(indexCount) * 2 : 0), layoutWord, flags, color);
    GfxDevice::DynamicBatchMesh(world, vertices, firstVertex, vertexCount, indices, indexCount, layoutWord, flags,
                                color);
}

void NullGfxDevice::EndDynamicBatching(uint32_t transformType)
{
    Record("EndDynamicBatching", transformType);
    GfxDevice::EndDynamicBatching(transformType);
}

void NullGfxDevice::AddBatchingStats()
{
    Record("AddBatchingStats");
    GfxDevice::AddBatchingStats();
}

void NullGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    Record("SetBufferName", ComputeHandleOf(buffer), name);
}

void NullGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    Record("SetGpuProgramName", program != nullptr, name);
}

void NullGfxDevice::SetStereoRenderTarget(uint32_t value1, uint32_t value2)
{
    Record("SetStereoRenderTarget", value1, value2);
}

void NullGfxDevice::IssuePluginEventAndData(PluginEventCallback callback, int eventId)
{
    Record("IssuePluginEventAndData", callback, eventId);
    GfxDevice::IssuePluginEventAndData(callback, eventId);
}

GfxAsyncReadbackData* NullGfxDevice::CreateAsyncReadbackData()
{
    Record("CreateAsyncReadbackData");
    return GfxDevice::CreateAsyncReadbackData();
}

void NullGfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    Record("DeleteAsyncReadbackData", data);
    GfxDevice::DeleteAsyncReadbackData(data);
}

void NullGfxDevice::RequestAsyncReadbackData(GfxAsyncReadbackData* data, const GfxReadbackDesc& request, int sourceDepth,
                                  int sourceMipCount)
{
    Record("RequestAsyncReadbackData", data, request, sourceDepth, sourceMipCount);
    GfxDevice::RequestAsyncReadbackData(data, request, sourceDepth, sourceMipCount);
}

void NullGfxDevice::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    Record("UpdateAsyncReadbackData", data, wait);
}

void NullGfxDevice::ClearRandomWriteTargets()
{
    Record("ClearRandomWriteTargets");
    m_HasRandomWriteTarget = false;
}


void NullGfxDevice::GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset)
{
    // Logged before the range check, so a refused read still appears. BufferRange reports a bad
    // range and the destination is then left as it was; a null destination or size 0 copies
    // nothing and reports nothing.
    Record("GetComputeBufferData", ComputeHandleOf(buffer), size, offset);
    if (const uint8_t* bytes = BufferRange("GetComputeBufferData", buffer, offset, size))
        if (destination != nullptr && size > 0)
            memcpy(destination, bytes, size);
}

void NullGfxDevice::SetComputeBufferCounter(GfxBuffer* buffer, uint32_t value)
{
    Record("SetComputeBufferCounter", ComputeHandleOf(buffer), value);
}

void NullGfxDevice::CopyComputeBufferCount(GfxBuffer* src, GfxBuffer* dst, uint32_t offset)
{
    Record("CopyComputeBufferCount", ComputeHandleOf(src), ComputeHandleOf(dst), offset);
}

void NullGfxDevice::CopyBuffer(GfxBuffer* src, GfxBuffer* dst)
{
    Record("CopyBuffer", ComputeHandleOf(src), ComputeHandleOf(dst));
    FAIL_IF(src == nullptr || dst == nullptr, "CopyBuffer without a buffer");
    const dynamic_array<uint8_t>& from = static_cast<NullGfxBuffer*>(src)->bytes;
    dynamic_array<uint8_t>& to = static_cast<NullGfxBuffer*>(dst)->bytes;
    // Copies what fits both: from 256 bytes into 64 it copies 64, and from 64 into 256 it leaves
    // the last 192 as they were. Copying a buffer onto itself is skipped, since memcpy must not be
    // given overlapping ranges.
    if (src != dst && !from.empty() && !to.empty())
        memcpy(to.data(), from.data(), std::min(from.size(), to.size()));
}

void NullGfxDevice::SetRandomWriteTargetTexture(int index, TextureID id)
{
    Record("SetRandomWriteTargetTexture", index, id);
    // One flag for textures and buffers together, without regard to the index.
    // ClearRandomWriteTargets lowers it for both.
    m_HasRandomWriteTarget = true;
}

void NullGfxDevice::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    Record("SetRandomWriteTargetBuffer", index, buffer);
    m_HasRandomWriteTarget = true;
}

// Nothing is compiled. Code and name are recorded by their contents; a null name gives the same
// digest as an empty one here, because the name's length is passed and its terminator is not.
ComputeProgramHandle NullGfxDevice::CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name)
{
    Record("CreateComputeProgram", DigestOf(static_cast<const void*>(code), size_t(size)), size,
           DigestOf(static_cast<const void*>(name), name != nullptr ? strlen(name) : 0));
    ComputeProgramHandle handle;
    // The handle is a running number dressed as a pointer and must not be dereferenced. Counting
    // up before use means that a count of 0 gives 1, so the first handle is not null.
    handle.object = reinterpret_cast<void*>(static_cast<uintptr_t>(++m_ComputePrograms));
    return handle;
}

void NullGfxDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    // An invalid handle returns before Record, so the call leaves no trace in the log and its
    // thread is not checked. The other compute program methods that start with this test do the
    // same.
    if (!program.IsValid())
        return;
    Record("DestroyComputeProgram", HandleNumber(program.object));
    // Clears the caller's own handle, which came by reference. Copies of it elsewhere keep the old
    // number.
    program.object = nullptr;
}

void NullGfxDevice::ResolveComputeProgramResources(ComputeProgramHandle program, void* uniforms, void* blocks,
                                                   void* resources, bool flag)
{
    if (!program.IsValid())
        return;
    Record("ResolveComputeProgramResources", HandleNumber(program.object), uniforms != nullptr, blocks != nullptr,
           resources != nullptr, flag);
}

void NullGfxDevice::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* out)
{
    ArgumentDigest digest;
    for (int i = 0; i < count; ++i)
    {
        digest.Add(sizes[i]);
        // The numbers run on across calls: with the counter at 4, a call for 2 buffers hands out 5
        // and 6. They are counted apart from the compute programs, so a program and a constant
        // buffer can have the same number.
        out[i].object = reinterpret_cast<void*>(static_cast<uintptr_t>(++m_ComputeConstantBuffers));
    }
    Record("CreateComputeConstantBuffers", count, digest.Get());
}

void NullGfxDevice::DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles)
{
    ArgumentDigest digest;
    for (int i = 0; i < count; ++i)
    {
        // Digested before the next line sets the handle to null; the other way round the record
        // would hold nothing but zeros.
        digest.Add(HandleNumber(handles[i].object));
        handles[i].object = nullptr;
    }
    Record("DestroyComputeConstantBuffers", count, digest.Get());
}

void NullGfxDevice::UpdateComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles, uint32_t dirtyMask,
                                                 uint64_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                                 const uint32_t* offsets, const int* bindPoints)
{
    // A buffer without a bind point is named by whatever handle the caller gave; only bound
    // buffers are recorded by their number.
    ArgumentDigest digest;
    for (int i = 0; i < count; ++i)
    {
        // A handle without a bind point adds 1 or 0 for present or absent. Handle arrays, sizes,
        // offsets and bind points are parallel and need count entries.
        digest.Add(bindPoints[i] >= 0 ? HandleNumber(handles[i].object) : uint64_t(handles[i].object != nullptr));
        digest.Add(sizes[i]);
        digest.Add(offsets[i]);
        digest.Add(bindPoints[i]);
    }
    Record("UpdateComputeConstantBuffers", count, dirtyMask, dataSize, DigestOf(static_cast<const void*>(data), size_t(dataSize)), digest.Get());
}

void NullGfxDevice::UpdateComputeResources(const ComputeResourceBindings& r)
{
    ArgumentDigest digest;
    auto add = [&](const void* values, uint64_t bytes) {
        // The byte length goes in ahead of the bytes and so marks where one array ends and the
        // next begins. Without it, a value moved from the end of one array to the start of the
        // next would give the same digest. An array of length 0 is not read and may be null.
        digest.Add(bytes);
        if (bytes > 0)
            digest.AddBytes(values, size_t(bytes));
    };
    for (const uint32_t* values : r.textureValues)
        add(values, uint64_t(r.textureCount) * 4);
    for (const uint32_t* values : r.bufferValues)
        add(values, uint64_t(r.bufferCount) * 4);
    for (const uint32_t* values : r.constantValues)
        add(values, uint64_t(r.constantCount) * 4);
    // The wide values are 8 bytes an element, the flags below 1 byte and the others 4. A change to
    // an element type in ComputeResourceBindings has to be followed here, because the lambda takes
    // void pointers and the compiler will not notice.
    add(r.constantWideValues, uint64_t(r.constantCount) * 8);
    for (const uint32_t* values : r.imageValues)
        add(values, uint64_t(r.imageCount) * 4);
    add(r.imageFlags, r.imageCount);
    add(r.imageMoreValues, uint64_t(r.imageCount) * 4);
    add(r.imageWideValues, uint64_t(r.imageCount) * 8);
    Record("UpdateComputeResources", digest.Get());
}

void NullGfxDevice::SetComputeProgramActive(ComputeProgramHandle program)
{
    if (!program.IsValid())
        return;
    Record("SetComputeProgramActive", HandleNumber(program.object));
}

void NullGfxDevice::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    if (!program.IsValid())
        return;
    Record("DispatchComputeProgram", HandleNumber(program.object), x, y, z);
}

void NullGfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                                   uint32_t offset)
{
    if (!program.IsValid())
        return;
    Record("DispatchComputeProgramIndirect", HandleNumber(program.object), arguments, offset);
}

void NullGfxDevice::ExecuteCommandBufferQueue(int queue)
{
    Record("ExecuteCommandBufferQueue", queue);
}

void NullGfxDevice::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    Record("DrawNullGeometry", topology, vertexCount, instanceCount);
}

void NullGfxDevice::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset)
{
    Record("DrawNullGeometryIndirect", topology, arguments, offset);
}

void NullGfxDevice::DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                          int instanceCount, uint32_t firstIndex)
{
    Record("DrawProceduralIndexed", topology, ComputeHandleOf(indexBuffer), indexCount, instanceCount, firstIndex);
}

void NullGfxDevice::DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                  ComputeBufferID arguments, uint32_t offset)
{
    Record("DrawProceduralIndexedIndirect", topology, ComputeHandleOf(indexBuffer), arguments, offset);
}

void NullGfxDevice::SetSinglePassStereo(int mode)
{
    Record("SetSinglePassStereo", mode);
    GfxDevice::SetSinglePassStereo(mode);
}

bool NullGfxDevice::SetDisplayTarget(int displayIndex)
{
    Record("SetDisplayTarget", displayIndex);
    return GfxDevice::SetDisplayTarget(displayIndex);
}

void NullGfxDevice::RestoreRenderState(const GfxDeviceRenderStateSnapshot& in)
{
    Record("RestoreRenderState");
    GfxDevice::RestoreRenderState(in);
}

void NullGfxDevice::OnGfxThreadChanged(uint64_t threadID)
{
    Record("OnGfxThreadChanged", threadID);
}

void NullGfxDevice::SetDeviceUserValue(const uint64_t* value)
{
    // Recorded by the value it points to, so the pointer must not be null.
    Record("SetDeviceUserValue", *value);
    GfxDevice::SetDeviceUserValue(value);
}

void NullGfxDevice::InvokeRegisteredDeviceCallbacks()
{
    Record("InvokeRegisteredDeviceCallbacks");
    GfxDevice::InvokeRegisteredDeviceCallbacks();
}

void NullGfxDevice::ReleaseGPUFence(uint64_t fenceHandle)
{
    Record("ReleaseGPUFence", fenceHandle);
}

void NullGfxDevice::InsertGPUFence(GPUFence* fence, int stage, int value)
{
    // The new handle is set before the record is made, so the log shows the number the fence has
    // from now on. A null fence uses up no number and is recorded as 0.
    if (fence != nullptr)
        fence->SetHandle(++m_GPUFenceCount);
    Record("InsertGPUFence", fence != nullptr ? fence->GetHandle() : 0u, stage, value);
}

void NullGfxDevice::WaitOnGPUFence(GPUFence* fence, int stage)
{
    Record("WaitOnGPUFence", fence != nullptr ? fence->GetHandle() : 0u, stage);
}

void* NullGfxDevice::SaveStateForPlugin()
{
    Record("SaveStateForPlugin");
    // Nothing is copied: the device counts the saves and gives out the address of one and the same
    // member, so nested saves return equal pointers. RestoreStateFromPlugin notes whatever pointer
    // it receives, in call order, without checking it against this one.
    ++m_PluginState.saves;
    return &m_PluginState;
}

void NullGfxDevice::RestoreStateFromPlugin(void* state)
{
    Record("RestoreStateFromPlugin", state);
    m_RestoredPluginStates.push_back(state);
}

// Sets the bounds ReadPixels applies while no offscreen target is bound. It is not logged and does
// not check the calling thread, unlike the operations around it.
void NullGfxDevice::SetDisplaySize(int width, int height)
{
    m_DisplayWidth = width;
    m_DisplayHeight = height;
}

// ---- stereo, shared records, platform contexts, plug-ins and the rest -------------------

void NullGfxDevice::UpdateStereoViewProjection(int eye)
{
    Record("UpdateStereoViewProjection", eye);
    GfxDevice::UpdateStereoViewProjection(eye);
}

void NullGfxDevice::SetStereoMatrix(int eye, int matrixType, const Matrix4x4f& matrix)
{
    Record("SetStereoMatrix", eye, matrixType, matrix);
    GfxDevice::SetStereoMatrix(eye, matrixType, matrix);
}

void NullGfxDevice::SetStereoViewport(int eye, const Rectf& rect)
{
    Record("SetStereoViewport", eye, rect);
    GfxDevice::SetStereoViewport(eye, rect);
}

void NullGfxDevice::SetStereoScissor(const Rectf rects[kStereoEyeCount])
{
    // Names both eyes one by one, so the array needs two rectangles even when a single eye is in
    // use.
    Record("SetStereoScissor", rects[0], rects[1]);
    GfxDevice::SetStereoScissor(rects);
}

void NullGfxDevice::BindStereoConstantBuffers(int bufferA, int bufferB, int target, uint64_t size)
{
    Record("BindStereoConstantBuffers", bufferA, bufferB, target, size);
}

void NullGfxDevice::PushStereoGlobals()
{
    Record("PushStereoGlobals");
    GfxDevice::PushStereoGlobals();
}

void NullGfxDevice::PopStereoGlobals()
{
    Record("PopStereoGlobals");
    GfxDevice::PopStereoGlobals();
}

void NullGfxDevice::ReleaseSharedPropertySheet(const ShaderPropertySheet* sheet)
{
    // Shared records are logged by address and before the base class handles the release, so the
    // pointer is noted while the object is still there. Nothing in the object is read for the log.
    Record("ReleaseSharedPropertySheet", static_cast<const void*>(sheet));
    GfxDevice::ReleaseSharedPropertySheet(sheet);
}

void NullGfxDevice::ReleaseSharedCallbackData(SharedCallbackData* data, void* a, void* b, void* c)
{
    Record("ReleaseSharedCallbackData", static_cast<const void*>(data), a, b, c);
    GfxDevice::ReleaseSharedCallbackData(data, a, b, c);
}

void NullGfxDevice::ReleaseSharedTextureData(const SharedTextureData* data)
{
    Record("ReleaseSharedTextureData", static_cast<const void*>(data));
    GfxDevice::ReleaseSharedTextureData(data);
}

void NullGfxDevice::SetPlatformContext(void* context)
{
    Record("SetPlatformContext", context);
}

void NullGfxDevice::ReleasePlatformContext(void* context)
{
    Record("ReleasePlatformContext", context);
}

void NullGfxDevice::SetPlatformContextData(void* context, void* data)
{
    Record("SetPlatformContextData", context, data);
}

void NullGfxDevice::ExecutePlatformContexts(void* const* contexts, int count, uint64_t value1, uint64_t value2,
                                            uint32_t value3, uint32_t value4, uint64_t value5, uint32_t value6)
{
    ArgumentDigest digest;
    // Digests the context pointers themselves, not what they point to, so the order of the
    // contexts counts.
    if (contexts != nullptr && count > 0)
        digest.AddBytes(contexts, sizeof(void*) * static_cast<size_t>(count));
    Record("ExecutePlatformContexts", count, digest.Get(), value1, value2, value3, value4, value5, value6);
}

void NullGfxDevice::IssuePluginCustomTextureUpdate(PluginEventCallback callback,
                                                   const PluginCustomTextureUpdateParams& parameters)
{
    Record("IssuePluginCustomTextureUpdate", callback, parameters);
    GfxDevice::IssuePluginCustomTextureUpdate(callback, parameters);
}

void NullGfxDevice::IssuePluginCustomBlit(void (*callback)(const PluginCustomBlitParams&),
                                          const PluginCustomBlitParams& parameters)
{
    Record("IssuePluginCustomBlit", callback, parameters);
    GfxDevice::IssuePluginCustomBlit(callback, parameters);
}

void NullGfxDevice::IssuePluginEventForAllPlugins(int eventId)
{
    Record("IssuePluginEventForAllPlugins", eventId);
    GfxDevice::IssuePluginEventForAllPlugins(eventId);
}

void NullGfxDevice::OnBufferReleased()
{
    Record("OnBufferReleased");
}

void NullGfxDevice::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& parameter, uint32_t size,
                                      const void* data)
{
    ArgumentDigest digest;
    if (data != nullptr)
        digest.AddBytes(data, size);
    // The handle and the parameter are digested as raw bytes and the value by its contents; with
    // null data just the size says how much was announced.
    Record("SetComputeUniform", program, parameter, size, digest.Get());
}

void NullGfxDevice::SetStereoBackBuffer(int eye)
{
    Record("SetStereoBackBuffer", eye);
}

void NullGfxDevice::DiscardBackBuffer(int value)
{
    Record("DiscardBackBuffer", value);
}

void NullGfxDevice::ExecuteAsync(int count, GfxDeviceAsyncFunc function, GfxDeviceAsyncScratch** scratches,
                                 const GfxDeviceAsyncArg* arg, const JobFence& depends)
{
    Record("ExecuteAsync", count, function);
    GfxDevice::ExecuteAsync(count, function, scratches, arg, depends);
}

void NullGfxDevice::OnCreatedForClient(bool onRenderThread)
{
    // Slot 1 counts devices created on the render thread and slot 0 the others. The call is not
    // logged and not checked against the owner; the increment is atomic and needs no ordering, as
    // nothing else hangs on the count.
    m_CreatedForClient[onRenderThread ? 1 : 0].fetch_add(1, std::memory_order_relaxed);
}

// Refuses, without changing anything, when a device is already installed, so a caller that wants a
// new one has to remove the old one first. It also returns false when no device could be made.
bool CreateNullGfxDevice()
{
    FAIL_IF_V(IsGfxDevice(), false, "A graphics device is already installed (renderer %d)",
              GetGfxDevice().GetRenderer());
    // Has to come before the device is made: the constructor reads the threading mode to set up
    // its vertex declaration cache.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererNull, 0);
    if (device == nullptr)
        return false;
    InstallGfxDevice(*device);
    return true;
}
