// The OpenGL ES device's render state, buffers and textures: each operation hands over to the
// device state, the buffer pool or the texture code of the back end.
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Logging/LogAssert.h"

// Passes the engine's device calls on to m_State, the constant buffer set, BufferGLES objects or
// the texture functions, adding the casts, range checks and bookkeeping they need. State objects
// come from the Create calls and return through the Set calls, which cast them back to their GLES
// types unchecked, so a state made by another back end must not be passed in. SetTextures and the
// copy methods look up texture records in TextureIdMapGLES by TextureID. Buffers with a compute or
// counter target are also registered with m_ComputeBuffers, which may be null, and leave it before
// they are deleted.
const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    return m_State.CreateBlendState(state);
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return m_State.CreateDepthState(state);
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return m_State.CreateStencilState(state);
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return m_State.CreateRasterState(state);
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    // The request is kept in m_RequestedBlend besides being passed on, and SetDepthState does the
    // same with its own. Raster and stencil states are passed on without a copy kept here.
    m_RequestedBlend = static_cast<const DeviceBlendStateGLES*>(state);
    m_State.SetBlendState(m_RequestedBlend);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    m_State.SetRasterState(static_cast<const DeviceRasterStateGLES*>(state));
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    m_RequestedDepth = static_cast<const DeviceDepthStateGLES*>(state);
    m_State.SetDepthState(m_RequestedDepth);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The device's own reference bits are merged by OR, so they can set bits of the caller's value
    // but not clear any: reference 1 with device bits 0x80 reaches m_State as 0x81.
    m_State.SetStencilState(static_cast<const DeviceStencilStateGLES*>(state), stencilRef | GetStencilRefBits());
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    // The driver decides sRGB writes by the target's format: the request is only kept.
    m_SRGBWrite = enable;
}

void GfxDeviceGLES::SetUserBackfaceMode(bool invert)
{
    // An unchanged mode ends here, so m_State hears only of real changes.
    if (invert == GetUserBackfaceMode())
        return;
    m_Frame.userBackfaceMode = invert;
    m_State.SetBackfaceFlip(invert);
}

void GfxDeviceGLES::SetForceCullMode(int cullMode)
{
    // There is no test for an unchanged value here, unlike in the backface and wireframe setters:
    // each call reaches m_State.
    m_Frame.forceCullMode = cullMode;
    m_State.SetCullModeOverride(cullMode);
}

void GfxDeviceGLES::SetWireframe(bool wireframe)
{
    // m_Wireframe mirrors the polygon mode last sent to GL. Code that sets the mode without going
    // through this method would leave the mirror stale, and the next request could be dropped here
    // as unchanged.
    if (wireframe == m_Wireframe)
        return;
    m_Wireframe = wireframe;
    m_Api.SetPolygonMode(wireframe);
}

void GfxDeviceGLES::SetBackfaceMode(bool oddNegativeScale)
{
    // The flip for negative scale is remembered apart from the user's backface mode, and the two
    // reach m_State through separate calls, so one setter does not overwrite the value kept by the
    // other.
    if (oddNegativeScale == m_WindingFlip)
        return;
    m_WindingFlip = oddNegativeScale;
    m_State.SetWindingFlip(oddNegativeScale);
}

void GfxDeviceGLES::SetDepthBias(float bias, float slopeBias)
{
    DefaultSetDepthBias(bias, slopeBias);
    m_State.SetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceGLES::SetTextures(ShaderType /*stage*/, int count, const GfxTextureParam* textures)
{
    for (int i = 0; i < count; ++i)
    {
        const TextureRecordGLES* record = TextureIdMapGLES::Get(textures[i].textureID);
        // An ID without a record, or whose record has no GL texture, is skipped: nothing is bound
        // for that entry, what was bound before stays, and the loop goes on with the rest.
        if (record == nullptr || record->texture == 0)
            continue;
        // The compute side is told by engine ID, while the bind below needs the GL name and target
        // from the record. Skipped entries are not noted.
        if (m_ComputeBuffers != nullptr)
            m_ComputeBuffers->NoteTextureSampled(textures[i].textureID);
        m_State.SetTexture(record->texture, record->target, textures[i].bindIndex, textures[i].samplerIndex);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings)
{
    SetTextureParamsGLES(m_Api, m_State, texture, settings);
}

void GfxDeviceGLES::DestroySubProgram(void* /*subProgramData*/) {}

const DeviceDepthStateGLES* GfxDeviceGLES::GetDepthStateForKey(uint16_t key)
{
    // The key packs the compare function in its high byte and the write flag in its low byte:
    // 0x0401 gives depthFunc 4 with writes on, 0x0400 the same function with writes off. Any
    // nonzero low byte counts as 1, so 0x0402 describes the same state as 0x0401.
    GfxDepthState description;
    description.depthFunc = uint8_t(key >> 8);
    description.depthWrite = (key & 0xFF) != 0 ? 1 : 0;
    return m_State.CreateDepthState(description);
}

// ---- constant buffers ----------------------------------------------------------------------

void GfxDeviceGLES::UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size)
{
    // The set takes 32-bit sizes. Without this check the cast below would cut a larger one:
    // 0x100000010 bytes would pass as 16.
    FAIL_IF(size > 0xFFFFFFFFu, "OpenGL ES: a constant buffer of %llu bytes", (unsigned long long)size);
    m_ConstantBuffers->FindOrCreate(key, data, uint32_t(size));
}

void GfxDeviceGLES::SetConstantBufferBindings(const uint64_t* keys, const uint64_t* previousKeys, uint64_t count,
                                              int /*stage*/)
{
    for (uint64_t slot = 0; slot < count; ++slot)
    {
        // A slot whose key is the same as before keeps its binding. With null previousKeys there
        // is nothing to compare with, and all count slots are bound.
        if (previousKeys != nullptr && previousKeys[slot] == keys[slot])
            continue;
        // The upper 32 bits of a key hold the buffer's size, which lets a buffer be created here
        // before any data has come: key 0x0000010000000007 asks for 256 bytes. A key given to
        // UpdateConstantBuffer must follow the same layout, or the two methods would ask for
        // different sizes under one key.
        const int index = m_ConstantBuffers->FindOrCreate(keys[slot], nullptr, uint32_t(keys[slot] >> 32));
        m_ConstantBuffers->SetBinding(index, int(slot));
    }
}

void GfxDeviceGLES::BindStereoConstantBuffers(int bufferA, int bufferB, int target, uint64_t size)
{
    m_ConstantBuffers->LinkStereo(uint32_t(bufferA), uint32_t(bufferB), uint32_t(target), uint32_t(size));
}

// ---- buffers -------------------------------------------------------------------------------

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    BufferGLES* buffer = TEVRA_NEW(BufferGLES, kMemGfxDevice)(GetNextBufferUID(), desc);
    // The buffer starts without contents. Data comes later through UpdateBuffer, UploadBuffer or a
    // BeginBufferWrite and EndBufferWrite pair.
    buffer->Initialize(nullptr);
    // Programs find the buffers they read or write (and indirect draws their arguments) by ID.
    if (m_ComputeBuffers != nullptr && (desc.target & (kGfxBufferTargetCompute | kGfxBufferTargetCounter)) != 0)
        m_ComputeBuffers->Register(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t /*flags*/)
{
    FAIL_IF(buffer == nullptr, "UpdateBuffer without a buffer");
    // No byte count is passed along, so Upload can only go by the buffer itself for how much to
    // read from data.
    static_cast<BufferGLES*>(buffer)->Upload(data);
}

void GfxDeviceGLES::UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t /*flags*/)
{
    FAIL_IF(buffer == nullptr, "UploadBuffer without a buffer");
    static_cast<BufferGLES*>(buffer)->Upload(data);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    FAIL_IF_V(buffer == nullptr, nullptr, "BeginBufferWrite without a buffer");
    // The caller fills the returned memory and then calls EndBufferWrite on the same buffer with
    // the number of bytes written. A null buffer yields null, so the pointer needs a check before
    // use.
    return static_cast<BufferGLES*>(buffer)->BeginWrite(offset, size);
}

bool GfxDeviceGLES::DrawsFromMappedBuffers() const
{
    return BufferGLES::SupportsPersistentMapping(m_Api);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten)
{
    FAIL_IF(buffer == nullptr, "EndBufferWrite without a buffer");
    static_cast<BufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    // Unregistering comes first because the ID is read from the buffer, and because the registry
    // would otherwise be left with a pointer to freed memory.
    if (buffer != nullptr && m_ComputeBuffers != nullptr)
        m_ComputeBuffers->Unregister(buffer->GetComputeBufferID());
    TEVRA_DELETE(static_cast<BufferGLES*>(buffer), kMemGfxDevice);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

// ---- textures ------------------------------------------------------------------------------

void GfxDeviceGLES::UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width,
                                    int height, GraphicsFormat format, int mipCount, uint32_t /*flags*/)
{
    // A negative size is raised to 0 before the cast, as in the other uploads: cast directly, -1
    // would become the largest 64-bit value and pass for a huge block of data.
    UploadTexture2DGLES(m_Api, m_State, id, dimension, data, uint64_t(std::max(dataSize, 0)), width, height, format,
                        mipCount);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID id, const uint8_t* data, int dataSize, int mip, int x, int y,
                                           int width, int height, GraphicsFormat format, uint32_t /*uploadFlags*/)
{
    UploadTextureSubData2DGLES(m_Api, m_State, id, data, uint64_t(std::max(dataSize, 0)), mip, x, y, width, height,
                               format);
}

void GfxDeviceGLES::UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                      GraphicsFormat format, int mipCount, uint32_t /*flags*/)
{
    // The face size goes before the total size here, the reverse of this method's own parameters.
    // Both are plain integers, so a swap would compile unnoticed.
    UploadTextureCubeGLES(m_Api, m_State, id, data, uint64_t(std::max(faceDataSize, 0)),
                          uint64_t(std::max(dataSize, 0)), size, format, mipCount);
}

void GfxDeviceGLES::UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                                    GraphicsFormat format, int mipCount, uint32_t /*flags*/)
{
    UploadTexture3DGLES(m_Api, m_State, id, data, uint64_t(std::max(dataSize, 0)), width, height, depth, format,
                        mipCount);
}

void GfxDeviceGLES::DeleteTexture(TextureID id)
{
    DeleteTextureGLES(m_Api, m_State, id);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID id, const uint8_t* data, int dataSize, int width, int height,
                                         int depth, GraphicsFormat format, int mipCount, uint32_t /*flags*/)
{
    UploadTexture2DArrayGLES(m_Api, m_State, id, data, uint64_t(std::max(dataSize, 0)), width, height, depth, format,
                             mipCount);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID id, const uint8_t* data, int /*dataSize*/, int faceDataSize,
                                           int size, int count, GraphicsFormat format, int mipCount, uint32_t /*flags*/)
{
    // The total size is not passed on: the face size, the cube count and the mip count have to
    // describe the data.
    UploadTextureCubeArrayGLES(m_Api, m_State, id, data, uint64_t(std::max(faceDataSize, 0)), size, count, format,
                               mipCount);
}

void GfxDeviceGLES::GenerateMips(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        GenerateTextureMipsGLES(m_Api, m_State, surface->textureID);
}

namespace
{
// Sets the record's copiedInto flag after a copy. ID 0 and IDs without a record are passed over,
// so the copy methods can call this without checking the destination first.
void MarkCopiedIntoGLES(TextureID destination)
{
    if (TextureRecordGLES* record = destination != 0 ? TextureIdMapGLES::Get(destination) : nullptr)
        record->copiedInto = true;
}
} // namespace

void GfxDeviceGLES::CopyTexture(TextureID src, TextureID dst)
{
    CopyTextureGLES(m_Api, src, dst);
    MarkCopiedIntoGLES(dst);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst,
                                      int dstElement, int dstMip)
{
    // Copies at least one level, even for a count of 0 or less. Source and destination levels
    // advance together: srcMip 2, srcMipCount 3 and dstMip 0 copy level 2 to 0, 3 to 1 and 4 to 2.
    for (int mip = 0; mip < std::max(srcMipCount, 1); ++mip)
        CopyTextureElementGLES(m_Api, src, srcElement, srcMip + mip, dst, dstElement, dstMip + mip);
    MarkCopiedIntoGLES(dst);
}

void GfxDeviceGLES::CopyTextureRect(TextureID src, int srcElement, int srcMip, int x, int y, int width, int height,
                                    TextureID dst, int dstElement, int dstMip, int dstX, int dstY)
{
    CopyTextureRegionGLES(m_Api, src, srcElement, srcMip, x, y, width, height, dst, dstElement, dstMip, dstX, dstY);
    MarkCopiedIntoGLES(dst);
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID id, void* nativeTexture, int kind)
{
    // The pointer is not an address: its value is the GL texture name itself. A kind outside 2 to
    // 7 is replaced by 2, so 0 or 9 registers as kind 2.
    RegisterNativeTextureGLES(m_Api, id, GLuint(reinterpret_cast<uintptr_t>(nativeTexture)),
                              kind >= 2 && kind <= 7 ? kind : 2);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID id)
{
    UnregisterNativeTextureGLES(m_Api, m_State, id);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID id)
{
    // The reverse of RegisterNativeTexture: the GL name is widened into a pointer value, which
    // must not be dereferenced. GetNativeBufferPointer does the same for buffers.
    return reinterpret_cast<void*>(uintptr_t(GetNativeTexturePointerGLES(id)));
}

void* GfxDeviceGLES::GetNativeBufferPointer(GfxBuffer* buffer)
{
    return reinterpret_cast<void*>(uintptr_t(GetNativeBufferPointerGLES(static_cast<const BufferGLES*>(buffer))));
}

void GfxDeviceGLES::SetTextureName(TextureID id, const char* name)
{
    SetTextureNameGLES(m_Api, id, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    SetRenderSurfaceNameGLES(m_Api, static_cast<const RenderSurfaceGLES*>(surface), name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    SetBufferNameGLES(m_Api, static_cast<const BufferGLES*>(buffer), name);
}
