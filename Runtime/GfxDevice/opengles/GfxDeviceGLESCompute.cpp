// The OpenGL ES device's compute operations over its compute pieces: programs (ComputeProgramGLES),
// compute buffers and images (ComputeBuffersGLES), compute constant buffers, the memory-barrier
// clock and the random-write targets of draws.
#include <algorithm>
#include <cstring>
#include <string>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeProgramGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/RandomWriteTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ComputeShaderTypes.h"

namespace
{
// The texture map's IDs are 20 bits.
constexpr TextureID kComputeGLESMaxTextureID = 0xFFFFFu;

// The handle carries an untyped pointer, and this cast is unchecked, so the handle must have come
// from CreateComputeProgram on this device. A null object stays null, which is why callers test
// the result before using it.
ComputeProgramGLES* ProgramOf(ComputeProgramHandle handle)
{
    return static_cast<ComputeProgramGLES*>(handle.object);
}

// Maps a null buffer to ID 0, so a caller can pass an optional buffer on without a check of its
// own.
ComputeBufferID BufferIDOf(const GfxBuffer* buffer)
{
    return buffer != nullptr ? buffer->GetComputeBufferID() : 0;
}

// Reads the 64-bit entry at the given index from an untyped array: index 2 takes bytes 16 to 23.
// The copy through memcpy keeps the read valid when the array isn't aligned to 8 bytes. There is
// no bounds check, so the index must be below the caller's count.
int64_t ReadWide(const void* values, uint32_t index)
{
    int64_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(values) + 8 * size_t(index), 8);
    return value;
}

// Linear search by name index that returns the first match, or null if there is none. The pointer
// goes into the list's own storage, so use it before anything is added to or erased from that
// list.
ComputeShaderResource* FindResource(dynamic_array<ComputeShaderResource>& list, int32_t name)
{
    for (ComputeShaderResource& r : list)
        if (r.name.index == name)
            return &r;
    return nullptr;
}

// Callers pass -1 for a sampler binding or dimension that doesn't apply. Fields not set here, such
// as runtimeWords, keep what the default constructor gives them.
ComputeShaderResource MakeResource(int32_t name, int32_t bindPoint, int32_t samplerBindPoint, int32_t dimension)
{
    ComputeShaderResource r;
    r.name.index = name;
    r.bindPoint = bindPoint;
    r.samplerBindPoint = samplerBindPoint;
    r.texDimension = dimension;
    return r;
}
} // namespace

// Creates the constant-buffer object on first use, so a device that runs no compute never
// allocates it. The returned reference is good only until ReleaseCompute.
ComputeConstantBuffersGLES& GfxDeviceGLES::GetComputeConstantBuffers()
{
    if (m_ComputeConstantBuffers == nullptr)
        m_ComputeConstantBuffers = TEVRA_NEW(ComputeConstantBuffersGLES, kMemGfxDevice)(m_Api, DataBuffersGLES::Get());
    return *m_ComputeConstantBuffers;
}

void GfxDeviceGLES::ReleaseCompute()
{
    TEVRA_DELETE(m_ComputeConstantBuffers, kMemGfxDevice);
    // The null makes the next GetComputeConstantBuffers call build a new object instead of
    // returning the deleted one.
    m_ComputeConstantBuffers = nullptr;
}

// ---- programs ------------------------------------------------------------------------------

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, uint32_t size, const char* name)
{
    ComputeProgramHandle handle;
    // Empty input yields a default handle without reaching the compiler.
    if (code == nullptr || size == 0)
        return handle;
    // The code is GLSL text; it need not end in a zero byte.
    const std::string source(reinterpret_cast<const char*>(code), size);
    handle.object = ComputeProgramGLES::Create(m_Api, source.c_str(), name);
    return handle;
}

// Takes the handle by reference so that the caller's copy is reset along with the program. Other
// copies of the handle aren't touched and must not be used afterwards.
void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramGLES* object = ProgramOf(program);
    ComputeProgramGLES::Destroy(object);
    program = ComputeProgramHandle();
}

// Fills the shader's tables from the program's reflection. With update false the kernel's lists
// are rebuilt from nothing. With update true the existing entries are kept and matched by name,
// and mainly their bindings are refreshed. The untyped pointers must be exactly the types cast to
// below: an array of ComputeUniformParam, an array of ComputeShaderCB and a ComputeShaderKernel.
void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, void* uniforms, void* blocks,
                                                   void* resources, bool update)
{
    ComputeProgramGLES* object = ProgramOf(program);
    if (object == nullptr || resources == nullptr || blocks == nullptr || uniforms == nullptr)
        return;
    ComputeShaderKernel& kernel = *static_cast<ComputeShaderKernel*>(resources);
    dynamic_array<ComputeShaderCB>& buffers = *static_cast<dynamic_array<ComputeShaderCB>*>(blocks);
    dynamic_array<ComputeUniformParam>& values = *static_cast<dynamic_array<ComputeUniformParam>*>(uniforms);
    if (!update)
    {
        kernel.cbs.clear();
        kernel.textures.clear();
        kernel.builtinSamplers.clear();
        kernel.inBuffers.clear();
        kernel.outBuffers.clear();
    }

    GpuProgramParameters params;
    GlslReflectionGLES reflection;
    object->Reflect(params, nullptr, reflection);
    // Starts at zero so that an entry the query doesn't write reads as 0; negative values are also
    // raised to 0 before the unsigned cast.
    GLint size[3] = {};
    object->GetWorkGroupSize(size);
    for (int i = 0; i < 3; ++i)
        kernel.threadGroupSize[i] = static_cast<uint32_t>(std::max(size[i], 0));

    // Loose uniforms are rebuilt in both modes, because their locations belong to this linked
    // program and old ones can't be carried over.
    values.clear();
    for (const ValueParameter& v : params.GetValueParams())
    {
        ComputeUniformParam p;
        p.nameIndex = v.m_NameIndex;
        p.location = v.m_Index;
        p.type = v.m_Type;
        // A non-array uniform can report a size of 0; it is stored as 1 so that it counts as one
        // element. Rows and columns get the same lower limit.
        p.arraySize = std::max(v.m_ArraySize, 1);
        p.rowCount = std::max<int32_t>(v.m_RowCount, 1);
        p.colCount = std::max<int32_t>(v.m_ColCount, 1);
        values.push_back(p);
    }

    for (const ConstantBufferParameter& block : params.GetConstantBuffers())
    {
        // Block layouts live in the shared buffers list, while the kernel stores just the name and
        // binding. A block already described there is reused, so several kernels can refer to one
        // description.
        ComputeShaderCB* description = nullptr;
        for (ComputeShaderCB& cb : buffers)
            if (cb.name.index == block.m_NameIndex)
                description = &cb;
        if (description == nullptr)
        {
            buffers.push_back(ComputeShaderCB());
            description = &buffers.back();
            description->name.index = block.m_NameIndex;
            description->byteSize = block.m_Size;
        }
        // Parameters are filled in only when the description has none, so a layout that was
        // already there keeps its offsets. Inside a block m_Index is used as the offset, whereas
        // for the loose uniforms above it is the location.
        if (description->params.empty())
            for (const ValueParameter& v : block.m_ValueParams)
            {
                ComputeShaderParam p;
                p.name.index = v.m_NameIndex;
                p.type = v.m_Type;
                p.offset = v.m_Index;
                p.arraySize = v.m_ArraySize;
                p.rowCount = v.m_RowCount;
                p.colCount = v.m_ColCount;
                description->params.push_back(p);
            }
        // This runs in both modes: during an update a block the kernel doesn't list yet is added,
        // unlike buffers and images, which are then only matched.
        if (ComputeShaderResource* existing = FindResource(kernel.cbs, block.m_NameIndex))
            existing->bindPoint = block.m_BindIndex;
        else
            kernel.cbs.push_back(MakeResource(block.m_NameIndex, block.m_BindIndex, -1, -1));
    }

    for (const BufferParameter& buffer : params.GetBufferParams())
    {
        if (!update)
        {
            kernel.inBuffers.push_back(MakeResource(buffer.m_NameIndex, buffer.m_Index, -1, -1));
            continue;
        }
        // A first pass puts storage buffers in inBuffers, but a kernel being updated may list the
        // same name among its writable resources, so both lists are searched. A name found in
        // neither is ignored.
        ComputeShaderResource* existing = FindResource(kernel.inBuffers, buffer.m_NameIndex);
        if (existing == nullptr)
            existing = FindResource(kernel.outBuffers, buffer.m_NameIndex);
        if (existing != nullptr)
        {
            existing->bindPoint = buffer.m_Index;
            // The reflection carries no counter bindings: the counter is unbound until it does.
            existing->runtimeWords[0] = existing->runtimeWords[1] = -1;
        }
    }

    const std::vector<TextureParameter>& textures = params.GetTextureParams();
    if (!update)
    {
        // A fresh entry has no sampler unit yet (-1), and a reported dimension of 1 is stored as
        // -1.
        for (const TextureParameter& t : textures)
            kernel.textures.push_back(MakeResource(t.m_NameIndex, t.m_Index, -1, t.m_Dim == 1 ? -1 : t.m_Dim));
    }
    else
    {
        // Walks backwards because entries are erased on the way. With three entries, erasing index
        // 1 moves the old index 2 into its place, and that one has already been handled; a forward
        // walk would skip it.
        for (size_t i = kernel.textures.size(); i-- > 0;)
        {
            ComputeShaderResource& entry = kernel.textures[i];
            const TextureParameter* found = nullptr;
            for (const TextureParameter& t : textures)
                if (t.m_NameIndex == entry.name.index)
                    found = &t;
            // A texture that the linked program doesn't report has no unit to bind to, so its
            // entry is dropped.
            if (found == nullptr)
            {
                kernel.textures.erase(kernel.textures.begin() + i);
                continue;
            }
            entry.bindPoint = found->m_Index;
            // The sampler unit equals the texture unit, since in GLSL a combined sampler takes
            // both from one unit.
            entry.samplerBindPoint = found->m_Index;
        }
    }

    // Images share outBuffers with writable buffers. An update changes just the binding of names
    // already listed.
    for (const UAVParameter& image : params.GetUAVParams())
    {
        if (!update)
            kernel.outBuffers.push_back(MakeResource(image.m_NameIndex, image.m_Index, -1, -1));
        else if (ComputeShaderResource* existing = FindResource(kernel.outBuffers, image.m_NameIndex))
            existing->bindPoint = image.m_Index;
    }
}

// With an empty handle nothing is bound, and the previously active program stays current.
void GfxDeviceGLES::SetComputeProgramActive(ComputeProgramHandle program)
{
    if (ComputeProgramGLES* object = ProgramOf(program))
        m_Api.BindProgram(object->GetGLProgram(), false);
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& parameter, uint32_t size,
                                      const void* data)
{
    ComputeProgramGLES* object = ProgramOf(program);
    if (object == nullptr)
        return;
    ComputeUniformDescGLES uniform;
    uniform.type = parameter.type;
    uniform.location = parameter.location;
    // Protects against parameters that didn't come from ResolveComputeProgramResources, which
    // already stores at least 1.
    uniform.arraySize = std::max(parameter.arraySize, 1);
    uniform.columns = parameter.colCount;
    uniform.rows = parameter.rowCount;
    object->SetUniform(uniform, size, data);
}

// ---- constant buffers and resources ----------------------------------------------------------

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeConstantBufferHandle* out)
{
    GetComputeConstantBuffers().Create(count, sizes, out);
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles)
{
    GetComputeConstantBuffers().Destroy(count, handles);
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, ComputeConstantBufferHandle* handles, uint32_t dirtyMask,
                                                 uint64_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                                 const uint32_t* offsets, const int* bindPoints)
{
    GetComputeConstantBuffers().Update(count, handles, dirtyMask, dataSize, data, sizes, offsets, bindPoints);
}

// Binds everything a dispatch needs, so it has to run before the dispatch. The inputs are parallel
// arrays: entry i of each column describes the same resource, and every column must hold at least
// as many entries as its count.
void GfxDeviceGLES::UpdateComputeResources(const ComputeResourceBindings& r)
{
    ComputeBuffersGLES& compute = GetComputeBuffers();
    // Textures: IDs, dimensions, units, sampler units.
    for (uint32_t i = 0; i < r.textureCount; ++i)
    {
        // ID 0 means no texture; the unit then keeps whatever was bound to it before.
        const TextureID id = r.textureValues[0][i];
        if (id == 0)
            continue;
        // The check comes before the lookup, because the map covers IDs up to 0xFFFFF only;
        // 0x100000 is the first one that fails.
        FAIL_IF(id > kComputeGLESMaxTextureID, "OpenGL ES: texture ID %u is outside the texture map", id);
        const TextureRecordGLES* record = TextureIdMapGLES::Get(id);
        if (record == nullptr || record->texture == 0)
            continue;
        // Placed after the skips, so only textures that really get bound are recorded as sampled.
        compute.NoteTextureSampled(id);
        const int dimension = static_cast<int>(r.textureValues[1][i]);
        // The record's own target wins; the dimension from the shader is used only when the record
        // has none.
        const GLenum target = record->target != 0 ? record->target : TextureIdMapGLES::GetTargetOfDimension(dimension);
        m_State.SetTexture(record->texture, target, static_cast<int>(r.textureValues[2][i]),
                           static_cast<int>(r.textureValues[3][i]));
    }
    // The built-in sampler group (r.buffer*) has no GL counterpart: textures carry their sampling.
    // Read buffers: handles, bindings, counter bindings. A storage block may be written by the
    // kernel whatever list it came in, so it is stamped as written: a later read of it on the CPU
    // or by a draw then waits for the dispatch.
    for (uint32_t i = 0; i < r.constantCount; ++i)
        compute.BindBuffer(r.constantValues[0][i], r.constantValues[1][i], ReadWide(r.constantWideValues, i), true,
                           true);
    // Writable resources: a texture (bit 31 of the binding) as an image at its mip, else a buffer.
    for (uint32_t i = 0; i < r.imageCount; ++i)
    {
        // The top bit picks the kind and the other 31 bits are the binding: 0x80000003 is an image
        // at unit 3, plain 3 is a buffer at binding 3. The two kinds also take their ID from
        // different columns, images from imageValues[1] and buffers from imageValues[0].
        const uint32_t binding = r.imageMoreValues[i];
        if ((binding & 0x80000000u) != 0)
            compute.BindTextureImage(r.imageValues[1][i], binding & 0x7FFFFFFFu, r.imageFlags[i]);
        else
            compute.BindBuffer(r.imageValues[0][i], binding, ReadWide(r.imageWideValues, i), false, true);
    }
}

// ---- dispatch ------------------------------------------------------------------------------

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, uint32_t x, uint32_t y, uint32_t z)
{
    if (ComputeProgramGLES* object = ProgramOf(program))
        object->Dispatch(GetMemoryBarriers(), x, y, z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID arguments,
                                                   uint32_t offset)
{
    ComputeProgramGLES* object = ProgramOf(program);
    if (object == nullptr)
        return;
    // The argument buffer is prepared before the dispatch, and a result of 0 means there is
    // nothing to read the group counts from, so the dispatch is skipped.
    const GLuint buffer = GetComputeBuffers().PrepareIndirectArguments(arguments);
    if (buffer != 0)
        object->DispatchIndirect(GetMemoryBarriers(), buffer, static_cast<intptr_t>(offset));
}

// ---- random-write targets ----------------------------------------------------------------

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID id)
{
    GetRandomWriteTargets().SetTexture(index, id);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    GetRandomWriteTargets().SetBuffer(index, buffer);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    GetRandomWriteTargets().Clear();
}

bool GfxDeviceGLES::HasActiveRandomWriteTarget() const
{
    // Tests the member directly, so asking before any target object exists simply answers false.
    return m_RandomWriteTargets != nullptr && m_RandomWriteTargets->HasTargets();
}

// ---- compute buffer data -----------------------------------------------------------------

void GfxDeviceGLES::SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr || data == nullptr)
        return;
    // Buffer contents are addressed by compute buffer ID, not by the GfxBuffer pointer; size and
    // offset are passed through unchecked.
    GetComputeBuffers().SetData(buffer->GetComputeBufferID(), data, size, offset);
}

void GfxDeviceGLES::GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr || destination == nullptr)
        return;
    GetComputeBuffers().GetData(buffer->GetComputeBufferID(), destination, size, offset);
}

void GfxDeviceGLES::SetComputeBufferCounter(GfxBuffer* buffer, uint32_t value)
{
    if (buffer != nullptr)
        GetComputeBuffers().SetCounterValue(buffer->GetComputeBufferID(), value);
}

void GfxDeviceGLES::CopyComputeBufferCount(GfxBuffer* src, GfxBuffer* dst, uint32_t offset)
{
    // Null buffers aren't filtered out here as in the calls above; they go on as ID 0.
    GetComputeBuffers().CopyCount(BufferIDOf(src), BufferIDOf(dst), offset);
}

void GfxDeviceGLES::CopyBuffer(GfxBuffer* src, GfxBuffer* dst)
{
    if (src == nullptr || dst == nullptr)
        return;
    // Works on the buffer objects themselves instead of their IDs. The casts are unchecked, so
    // both must be buffers of this OpenGL ES device.
    ComputeBuffersGLES::CopyBuffer(static_cast<BufferGLES*>(src), static_cast<BufferGLES*>(dst));
}
