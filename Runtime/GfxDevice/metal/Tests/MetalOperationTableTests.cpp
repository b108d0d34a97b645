// The Metal device's operation table: every operation of the device interface, in the
// interface's order, with whether the Metal device implements it itself or keeps the behaviour of
// the threadable device base. The device's virtual table is compared slot by slot with that of a
// threadable device that implements only the operations the interface leaves pure, so an override
// that is lost (or one added by mistake) shows as a named row, and a row out of the interface's
// order shows too.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Math/Rect.h"

namespace
{
// A threadable device with nothing of its own beyond the pure operations.
class MetalOpTableReferenceDevice : public GfxThreadableDevice
{
public:
    // The base constructor takes a renderer kind and a memory label, and the null renderer is
    // enough here, because the tests read this object's virtual table and call none of the stubs
    // below. While the base constructor or destructor runs, virtual calls do not reach this class
    // either, so the bodies can stay empty.
    MetalOpTableReferenceDevice() : GfxThreadableDevice(kGfxRendererNull, kMemGfxDevice) {}
    // An override is present here because the class could not be instantiated while the operation
    // is pure. A new pure operation in the interface therefore stops this file from compiling
    // until it gets a stub. Do not stub an operation that has a default: the reference would then
    // hold its own function in that slot, differ from the Metal device there, and make a row
    // marked as inherited fail.
    void Clear(uint32_t, const ColorRGBAf*, float, uint32_t) override {}
    const DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return nullptr; }
    const DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return nullptr; }
    const DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; }
    const DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return nullptr; }
    void SetBlendState(const DeviceBlendState*) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetSRGBWrite(bool) override {}
    // The const is part of the signature being overridden. With the override keyword, a change of
    // signature in the interface is a build error at the stub, instead of a new virtual function
    // that would quietly add a slot after the inherited ones.
    bool GetSRGBWrite() const override { return false; }
    void SetUserBackfaceMode(bool) override {}
    void SetForceCullMode(int) override {}
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetBackfaceMode(bool) override {}
    void SetViewport(const Rectf&) override {}
    // Returns a reference, so it needs an object that outlives the call; m_Rect serves this getter
    // and GetScissorRect.
    const Rectf& GetViewport() const override { return m_Rect; }
    void SetScissorRect(const Rectf&) override {}
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    const Rectf& GetScissorRect() const override { return m_Rect; }
    void SetTextures(ShaderType, int, const GfxTextureParam*) override {}
    void SetTextureParams(TextureID, const GfxTextureSamplerSettings&) override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroySubProgram(void*) override {}
    GfxBuffer* CreateBuffer(const GfxBufferDesc&) override { return nullptr; }
    void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void UploadBuffer(GfxBuffer*, const void*, uint32_t) override {}
    void* BeginBufferWrite(GfxBuffer*, uint32_t, uint32_t) override { return nullptr; }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
    void DeleteBuffer(GfxBuffer*) override {}
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    // The parameter is a reference to the caller's pointer, so an implementation may change that
    // pointer. The stub leaves it as it is.
    void DiscardContents(RenderSurfaceBase*&) override {}
    RenderSurfaceBase* GetActiveRenderColorSurface(int) const override { return nullptr; }
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return nullptr; }
    int GetActiveRenderTargetCount() const override { return 0; }
    // The size of the plain base record, since this device has no surface type of its own that
    // would need more room.
    uint32_t GetRenderSurfaceRecordSize(bool) const override { return sizeof(RenderSurfaceBase); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int) override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
    void UploadTexture2D(TextureID, int, const uint8_t*, int, int, int, GraphicsFormat, int, uint32_t) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, GraphicsFormat,
                                uint32_t) override
    {
    }
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, GraphicsFormat, int, uint32_t) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, GraphicsFormat, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    bool PresentsAtFrameEnd() const override { return true; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void PresentFrame() override {}
    void FinishRendering() override {}
    bool ReadPixels(void*, int, int, int, int, int, int) override { return false; }
    bool ReadbackImage(int, int, int, int, ImageReference&) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
    void BeforeDrawCall() override {}
    // An operation whose name ends in Impl takes a slot like the others and has a row of its own
    // in the table below.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup&) override {}
    void* SaveStateForPlugin() override { return nullptr; }
    void RestoreStateFromPlugin(void*) override {}
    // The 1 by 1 display agrees with the rectangle that the viewport and scissor getters hand out.
    int GetDisplayWidth() const override { return 1; }
    int GetDisplayHeight() const override { return 1; }

private:
    // Kept as a member, not as a local in the getters, because GetViewport and GetScissorRect
    // return references to it. It lives as long as the device.
    Rectf m_Rect{0, 0, 1, 1};
};

// The virtual-table slot of a virtual member function (the Itanium C++ ABI's member pointer: a
// virtual function is one plus its byte offset in the table on x86, its offset with the low bit
// of the adjustment set on ARM). -1 when the build's ABI is not one of these.
template <class Member>
int MetalOpTableSlotOf(Member member)
{
    // An Itanium member function pointer is two words, the function part and the adjustment of the
    // this pointer. An ABI with another layout fails to build here, while an unlisted processor
    // with the two-word layout still builds and gets -1 at the end of the function.
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t), "an Itanium member function pointer");
    // words[0] receives the function part and words[1] the this adjustment. Which of the two
    // carries the mark of a virtual function depends on the processor, hence the branches below.
    uintptr_t words[2];
    // A member pointer cannot be cast to an integer, so its bytes are copied. The assertion above
    // ensures that source and destination have the same size.
    std::memcpy(words, &member, sizeof(words));
#if defined(__x86_64__) || defined(__i386__)
    // With 8-byte pointers, the function at byte offset 16 is stored as 17: the low bit is set,
    // and (17 - 1) / 8 gives slot 2, the first slot behind the destructor. With 4-byte pointers
    // the same slot is stored as 9, and (9 - 1) / 4 is again 2. A function that is not virtual is
    // stored as its plain address, whose low bit is clear, and gives -1.
    return (words[0] & 1) != 0 ? static_cast<int>((words[0] - 1) / sizeof(void*)) : -1;
#elif defined(__aarch64__) || defined(__arm__)
    // Here the offset is stored without the extra one, so offset 16 gives 16 / 8 = slot 2 with
    // nothing to subtract. The mark sits in the adjustment word because bit 0 of a 32-bit ARM code
    // address already tells Thumb code from ARM code.
    return (words[1] & 1) != 0 ? static_cast<int>(words[0] / sizeof(void*)) : -1;
#else
    // No encoding is known for this processor. The rows then carry slot -1, and both row loops
    // below skip their test at the first row instead of reading a table with a meaningless index.
    return -1;
#endif
}

// Returns what the object's own class has in the given slot, whatever the static type of the
// reference. Two objects give the same address when their classes share the function and different
// ones when either overrides it. The result serves for comparison and is not meant to be called.
// The slot is not checked: it must not be negative and must lie within the table, which is why the
// callers test for -1 first.
const void* MetalOpTableEntry(const GfxDevice& device, int slot)
{
    // Points at constant entries: the table belongs to the class, is shared by its objects and is
    // read here without being changed.
    const void* const* table;
    // The object's first word is its table pointer: read as bytes, not as the class.
    std::memcpy(&table, static_cast<const void*>(&device), sizeof(table));
    // A derived class keeps the slots of its primary base at their positions and appends its own,
    // so one index means the same operation in the Metal device's table and in the reference's.
    return table[slot];
}

// One operation with its place and the expected result of the comparison. The macros below fill it
// by position, so the order of the fields must match the order of their braces.
struct MetalOpTableRow
{
    // The operation's name as a string literal made by the macro. It is valid for the whole run
    // and appears in the failure messages.
    const char* name;
    // Index in the virtual table, counted from the destructor's first entry, so the first row is
    // expected at 2. It is computed from the member pointer instead of being written down, so it
    // follows the interface when operations move; -1 means that this build cannot tell.
    int slot;
    // The expected outcome of comparing the two tables at this slot: true when the entries must
    // differ. An operation that the reference device stubs needs true here, because the stub
    // cannot be the function found in the Metal device's table.
    bool metalImplements;
};

// Name is used twice, as text and as member, so the printed name and the slot cannot drift apart.
// Taking the address needs the operation to be accessible from outside its class and to have a
// single overload, because the template could not deduce its argument from an overloaded name.
#define TEVRA_METAL_OPTABLE_OWN(Class, Name) {#Name, MetalOpTableSlotOf(&Class::Name), true}
// Same slot computation with the opposite expectation. Moving an operation from one macro to the
// other changes what MetalImplementsExactlyItsRows demands and leaves the order test unaffected.
#define TEVRA_METAL_OPTABLE_INHERITED(Class, Name) {#Name, MetalOpTableSlotOf(&Class::Name), false}

// The destructor holds the first two slots (complete and deleting); the Metal device has its own.
constexpr int kMetalOpTableDestructorSlots = 2;

// Slots are handed out in order of declaration, so the rows must stand in that order: the
// operations of GfxDevice first, then the four that GfxThreadableDevice adds behind them. A new
// virtual function needs a row at the place where it is declared, or the order test reports the
// row that follows it. When the Metal device gains or loses an override, change the macro of its
// row and leave the row where it is.
const MetalOpTableRow kMetalOpTableRows[] = {
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, InvalidateState),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, BeginPluginEvent),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, EndPluginEvent),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetNativeApiLevel),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetShaderHardwareTier),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetDeviceSetting),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, Clear),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetInvertProjectionMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, BlendBarrier),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetRenderJobCount),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetMinItemsPerRenderJob),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateBlendState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateDepthState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateStencilState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateRasterState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetBlendState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetRasterState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetDepthState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetStencilState),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetStencilRefBits),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetSRGBWrite),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetSRGBWrite),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetUserBackfaceMode),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetForceCullMode),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetWireframe),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetWireframe),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetWorldMatrixAndType),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetWorldMatrix),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetViewMatrix),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetProjectionMatrix),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UpdateViewProjectionMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, UpdateStereoViewProjection),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetStereoMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetStereoMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetStereoViewport),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetStereoScissor),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetConstantBuffers),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, BindStereoConstantBuffers),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetStereoActiveEyes),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, PushStereoGlobals),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, PopStereoGlobals),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetWorldViewMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetWorldMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetViewMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetProjectionMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetDeviceProjectionMatrix),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CalculateDeviceProjectionMatrix),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetBackfaceMode),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetViewport),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetViewport),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetActiveViewport),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetScissorRect),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DisableScissor),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, IsScissorEnabled),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetScissorRect),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetTextures),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetExtraShaderBindings),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetTextureParams),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetShaderPropertiesCopied),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetShaderPropertiesShared),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateGpuProgram),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetShadersMainThread),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, IsShaderActive),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DestroySubProgram),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DestroyGpuProgram),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UpdateConstantBuffer),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UpdateConstantBufferKeys),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetConstantBufferBindings),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, AllocateConstantBufferUpdates),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, UpdateConstantBuffers),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateBuffer),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UpdateBuffer),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateSizedBuffer),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateDynamicVBOStorage),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, UpdateBufferRanges),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, BeginBufferWriteAll),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UploadBuffer),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, UpdateBufferSubRanges),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, BeginBufferWrite),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, EndBufferWrite),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DeleteBuffer),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetGlobalConstantBufferData),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DrawBatch),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetVertexDeclaration),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetDefaultVertexBuffer),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DrawBuffers),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, DrawBuffersForWorlds),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DrawBuffersIndirect),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReserveSharedGeometryBuffer),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, DrawBuffersWithJobFence),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ScheduleGeometryJobs),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ScheduleDynamicVBOGeometryJobs),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, EndGeometryJob),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SyncPendingJobFences),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, EndGeometryJobs),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, BeginDynamicBatching),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, DynamicBatchMesh),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, EndDynamicBatching),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, AddBatchingStats),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReleaseSharedGeometryData),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReleaseSharedPropertySheet),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReleaseSharedCallbackData),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReleaseSharedTextureData),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreatePlatformContext),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetPlatformContext),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateAndSetPlatformContext),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReleasePlatformContext),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetPlatformContextData),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ExecutePlatformContexts),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SkinOnGPU),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ApplyBlendShape),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, UpdateSkinBonePoses),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateRenderColorSurfaceDefault),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateRenderColorSurface),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateRenderDepthSurface),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, DestroyRenderSurface),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetDepthBufferGraphicsFormat),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, ResolveColorSurface),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, ResolveDepthSurface),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DiscardContents),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ResetActiveTargetsLoadState),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ResetSurfaceLoadState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetActiveRenderColorSurface),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetActiveRenderDepthSurface),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetActiveRenderTargetCount),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetActiveRenderTargets),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetActiveRenderTargetWidth),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetActiveRenderTargetHeight),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, IsRenderingToBackBuffer),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetBackBufferColorSurface),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetBackBufferDepthSurface),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetBackBufferColorDepthSurface),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetFrameTimingInfo),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetRenderSurfaceRecordSize),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, AllocRenderSurface),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, DeallocRenderSurface),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateColorRenderSurfacePlatform),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateDepthRenderSurfacePlatform),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetRenderSurfaceColorOption),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetRenderSurfaceDepthOption),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetRenderSurfaceSampler),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetRenderDepthSurfaceSampler),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetSurfaceScale),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetRenderSurfaceFlags),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DestroyRenderSurfacePlatform),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CopyRenderSurfaceDesc),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, AliasRenderSurfacePlatform),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetRenderSurfaceUsage),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, AllocTextureID),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateRenderSurfaceTextureID),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, FreeTextureID),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, RegisterNativeTexture),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UnregisterNativeTexture),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, ReplaceTexture),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, AsyncUploadBegin),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, AsyncUploadCreate),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, AsyncUploadGetBuffer),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, AsyncUploadRelease),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, AsyncUploadFinish),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, AsyncUploadCommit),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UploadTexture2D),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UploadTextureSubData2D),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UploadTextureCube),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UploadTexture3D),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DeleteTexture),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UploadTexture2DArray),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, UploadTextureCubeArray),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GenerateMips),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CopyTexture),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CopyTextureRegion),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CopyTextureRect),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateExternalTexture),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, UpdateExternalTexture),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, PresentsAtFrameEnd),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, BeforeFramePresent),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, BeginFrame),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, EndFrame),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, InvokeOnDeviceThread),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, PresentFrame),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, PresentFrameWithParam),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, IsValidState),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, HandleInvalidState),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, FlushCommands),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, FinishRendering),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, InsertCPUFence),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, HasCPUFencePassed),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, WaitOnCPUFence),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, AcquireThreadOwnership),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReleaseThreadOwnership),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ImmediateVertex),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ImmediateNormal),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ImmediateColor),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ImmediateTexCoordAll),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ImmediateTexCoord),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ImmediateBegin),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ImmediateEnd),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, ReadPixels),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CaptureScreenImage),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, ReadbackImage),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GrabIntoRenderTexture),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, BeforeDrawCall),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, AfterDrawCall),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, RestoreDeviceState),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ResetFrameStats),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, BeginFrameStats),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, EndFrameStats),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SaveStats),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, RestoreStats),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SynchronizeStats),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetDepthBias),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetDepthBias),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, BeginProfileEvent),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, EndProfileEvent),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetTextureName),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetRenderSurfaceName),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetBufferName),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetGpuProgramName),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetNativeGfxDevice),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetNativeTexturePointer),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetNativeBufferPointer),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ExecuteCallback),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ExecuteCallbackWithData),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, IssuePluginCustomTextureUpdate),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, IssuePluginCustomBlit),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, IssuePluginEventForAllPlugins),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, IssuePluginEventAndData),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetNextBufferUID),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, OnBufferReleased),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetComputeBufferData),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetComputeBufferData),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetComputeBufferCounter),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CopyComputeBufferCount),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CopyBuffer),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateAsyncReadbackData),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DeleteAsyncReadbackData),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, RequestAsyncReadbackData),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UpdateAsyncReadbackData),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetRandomWriteTargetTexture),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetRandomWriteTargetBuffer),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, ClearRandomWriteTargets),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, HasActiveRandomWriteTarget),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, CreateComputeProgram),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DestroyComputeProgram),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ResolveComputeProgramResources),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CreateComputeConstantBuffers),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, DestroyComputeConstantBuffers),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetComputeUniform),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UpdateComputeConstantBuffers),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, UpdateComputeResources),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetComputeProgramActive),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DispatchComputeProgram),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DispatchComputeProgramIndirect),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ExecuteCommandBufferQueue),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DrawNullGeometry),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DrawNullGeometryIndirect),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DrawProceduralIndexed),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, DrawProceduralIndexedIndirect),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetStereoBackBuffer),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, DiscardBackBuffer),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetSinglePassStereo),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetStereoRenderTarget),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SupportsStereoProjection),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetDeviceIdentity),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, IsSinglePassStereoSupported),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetDisplayTarget),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, AsyncUploadTimeSlicedUpdate),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, WaitOnAsyncUpload),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SaveRenderState),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, RestoreRenderState),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CopyRenderStateFrom),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, OnGfxThreadChanged),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ExecuteAsync),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, IsThreadedGraphicsJobsDevice),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, DrawsFromMappedBuffers),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetPreparedThreadedDeviceClient),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, GetDefaultFrameSyncPoint),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, SetDeviceUserValue),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, AllocRenderSurfaceView),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, InitRenderSurfaceView),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReleaseRenderSurfaceView),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, InsertGPUFence),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, WaitOnGPUFence),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, InvokeRegisteredDeviceCallbacks),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SetRenderTargetsImpl),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, HasGPUFencePassed),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, ReleaseGPUFence),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, BeginRenderPassImpl),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, NextSubPassImpl),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, EndRenderPassImpl),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, SaveStateForPlugin),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, RestoreStateFromPlugin),
    TEVRA_METAL_OPTABLE_INHERITED(GfxDevice, CheckMinimumAPI),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetDisplayWidth),
    TEVRA_METAL_OPTABLE_OWN(GfxDevice, GetDisplayHeight),
    TEVRA_METAL_OPTABLE_INHERITED(GfxThreadableDevice, OnCreatedForClient),
    TEVRA_METAL_OPTABLE_OWN(GfxThreadableDevice, SetShadersThreadable),
    TEVRA_METAL_OPTABLE_INHERITED(GfxThreadableDevice, BeginBufferWriteThreadSafe),
    TEVRA_METAL_OPTABLE_INHERITED(GfxThreadableDevice, EndBufferWriteThreadSafe),
};

#undef TEVRA_METAL_OPTABLE_OWN
#undef TEVRA_METAL_OPTABLE_INHERITED

// Adds nothing to the base fixture, which supplies m_Device. The separate name gives the table
// tests a suite of their own that can be selected by name.
class MetalOperationTableTest : public MetalDeviceTest
{
};

// Walks the rows and asks that their slots run 2, 3, 4 and so on. If the row for slot 4 is
// missing, the row with slot 5 is reported as 5 against 4, and the next one is compared with 6 and
// passes. Two swapped neighbours give three reports: with slots 2, 4, 3, 5 the walk expects 2, 3,
// 5 and 4. The name printed is that of the row where the order breaks, so the missing operation
// belongs just before it.
TEST_F(MetalOperationTableTest, RowsFollowTheInterfaceOrderWithoutGaps)
{
    // The destructor has no row, since C++ gives no way to take its address, so the count starts
    // behind its two entries.
    int expected = kMetalOpTableDestructorSlots;
    for (const MetalOpTableRow& row : kMetalOpTableRows)
    {
        // Whether slots can be read is settled when the test is built, so the first row normally
        // decides. GTEST_SKIP returns from the test function, and the remaining rows are then not
        // looked at.
        if (row.slot < 0)
            GTEST_SKIP() << "member function pointers of this ABI are not read here";
        // An expectation, not an assertion, so one run lists the breaks in the order instead of
        // stopping at the first.
        EXPECT_EQ(row.slot, expected) << row.name;
        // Continues from the slot that was found, not from the one that was expected. With
        // expected + 1, a single missing row would make the rows after it fail as well and bury
        // the one that matters.
        expected = row.slot + 1;
    }
}

// Compares the function addresses of both devices slot by slot. The reference holds the threadable
// base's function wherever it has no stub, so an equal address means that the Metal device keeps
// the base behaviour, and a different one that it has its own. This finds an override whose
// signature no longer matches the interface, because the base function is then back in the slot.
TEST_F(MetalOperationTableTest, MetalImplementsExactlyItsRows)
{
    // Lives on the stack for the length of the test and lends nothing but its table; it is not
    // given to the graphics code as the current device.
    MetalOpTableReferenceDevice reference;
    // Converting to GfxDevice gives the address of that part of the object, and its first word is
    // the table pointer that MetalOpTableEntry reads.
    const GfxDevice& metal = *m_Device;
    // The destructor is checked apart from the rows because it cannot be named in one. The
    // reference declares none, but the implicit one overrides the base's virtual destructor too,
    // so both of its entries belong to its own class.
    for (int slot = 0; slot < kMetalOpTableDestructorSlots; ++slot)
        EXPECT_NE(MetalOpTableEntry(metal, slot), MetalOpTableEntry(reference, slot)) << "destructor";
    for (const MetalOpTableRow& row : kMetalOpTableRows)
    {
        // Has to come before the table is indexed: entry -1 of an Itanium table is the pointer to
        // the type information, not a function.
        if (row.slot < 0)
            GTEST_SKIP() << "member function pointers of this ABI are not read here";
        // SetStencilRefBits, for example, has no stub in the reference, which therefore holds the
        // base function. If the Metal table has the same address, own is false and agrees with its
        // row. Clear is stubbed, so its two entries differ and own is true.
        const bool own = MetalOpTableEntry(metal, row.slot) != MetalOpTableEntry(reference, row.slot);
        // The message states what was found, which tells the direction of the mismatch. "Is
        // implemented" on a row marked false means that an override was added and the row should
        // change; "is inherited" on a row marked true means that an override was lost and the
        // device class needs a look.
        EXPECT_EQ(own, row.metalImplements)
            << row.name << (own ? " is implemented by the Metal device" : " is inherited by the Metal device");
    }
}
} // namespace
