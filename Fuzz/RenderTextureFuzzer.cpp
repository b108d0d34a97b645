// A render texture's stored form from arbitrary bytes, read into a fresh render texture, woken as
// a loaded one, created on the null device, bound and released. The first byte picks the mode:
// bit 0 the other byte order; bit 1 the plain reader instead of the type-tree one; bit 2 the
// texture is bound as the active target and a partial clear runs. Out-of-range depth and colour
// formats, sizes and sample counts must be refused by validation before they index a table or
// reach the device. With TEVRA_FUZZ_SEED_DIR set, start-up writes two seeds there: the default
// render texture and a multisampled depth-less one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
TypeTree* s_Tree = nullptr;
ShaderPassContext* s_Context = nullptr;

RenderTexture* NewRenderTexture()
{
    RenderTexture* texture = NewObjectUnregistered<RenderTexture>(kMemRenderTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    return texture;
}

void WriteSeed(const char* folder, const char* name, int depthFormat, int antiAliasing)
{
    RenderTexture* texture = NewRenderTexture();
    texture->SetDepthFormat(uint32_t(depthFormat));
    texture->SetAntiAliasing(antiAliasing);
    BinaryWrite writer;
    texture->VirtualTransfer(writer);
    FuzzWriteStoredFormSeed(folder, name, 0, writer);
    DestroySingleObject(texture);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    SetGfxThreadingMode(0);
    InstallGfxDevice(*TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GraphicsCaps& caps = GetGraphicsCaps();
    for (uint32_t& usage : caps.formatUsage)
        usage = ~0u;
    caps.maxRenderTextureSize = 2048;
    caps.hasMultiSample = true;
    s_Context = new ShaderPassContext();
    RenderTexture* texture = NewRenderTexture();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    texture->VirtualTransfer(generate);
    DestroySingleObject(texture);
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(seeds, "default", 2, 1);
        WriteSeed(seeds, "msaa-depthless", 0, 4);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t options = (mode & 1) != 0 ? uint32_t(kTransferSwapEndian) : 0u;
    RenderTexture* texture = NewRenderTexture();
    if ((mode & 2) != 0)
    {
        BinaryRead plain(data + 1, size - 1);
        texture->VirtualTransfer(plain);
    }
    else
    {
        SafeBinaryRead reader(*s_Tree, data + 1, size - 1, options);
        texture->VirtualTransfer(reader);
    }
    texture->AwakeFromLoad(kAwakeFromLoadFromFile);
    if (texture->Create() && (mode & 4) != 0)
    {
        RenderTexture::SetActive(texture);
        GetGfxDevice().SetViewport(Rectf(1, 1, 3, 3));
        GraphicsHelper::Clear(3, ColorRGBAf(0, 0, 0, 1), 1.0f, 0, *s_Context);
        RenderTexture::SetActive(nullptr);
    }
    BinaryWrite writer;
    texture->VirtualTransfer(writer);
    texture->Release();
    DestroySingleObject(texture);
    return 0;
}
