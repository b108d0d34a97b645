#pragma once
// What the stored-form targets of the cubemap, the volume texture and the two array textures
// share: a fresh texture of the class reads the input, wakes as a loaded one and uploads to the
// null device (with volume, array and cube array support), then writes itself back. The first
// byte picks the mode: bit 0 the other byte order; bit 1 a stored tree read from the input (older
// versions, legacy formats); bit 2 the plain reader instead; bit 3 the texture not readable; bit
// 4 linear colour space. With TEVRA_FUZZ_SEED_DIR set, start-up writes the seeds a maker gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace element_texture_fuzz
{
inline TypeTree* s_Tree = nullptr;
inline int s_ColorSpace = 0;

template <class T>
T* NewTexture()
{
    T* texture = NewObjectUnregistered<T>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    return texture;
}

// Writes one seed: the texture the maker initialised, in mode 0.
template <class T>
void WriteSeed(const char* folder, const char* name, const std::function<bool(T&)>& make)
{
    T* texture = NewTexture<T>();
    if (make(*texture))
    {
        BinaryWrite writer;
        texture->VirtualTransfer(writer);
        FuzzWriteStoredFormSeed(folder, name, 0, writer);
    }
    DestroySingleObject(texture);
}

template <class T>
int Initialize(const std::function<void(const char* seedFolder)>& writeSeeds)
{
    if (!FuzzStartEngine())
        return 1;
    SetGfxThreadingMode(0);
    InstallGfxDevice(*TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    FillNullGfxDeviceCaps(GetGraphicsCaps());
    SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    T* texture = NewTexture<T>();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    texture->VirtualTransfer(generate);
    DestroySingleObject(texture);
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        writeSeeds(seeds);
    return 0;
}

template <class T>
int TestOneInput(const uint8_t* data, size_t size, const std::function<void(T&)>& setReadable,
                 const std::function<void(T&)>& update)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t options = (mode & 1) ? kTransferSwapEndian : 0;
    s_ColorSpace = (mode & 16) ? 1 : 0;
    T* texture = NewTexture<T>();
    if ((mode & 8) != 0)
        setReadable(*texture);
    FuzzReadStoredForm(*texture, *s_Tree, data, size, options);
    texture->AwakeFromLoad(kAwakeFromLoadFromFile);
    if (texture->HasTextureData())
    {
        update(*texture);
        BinaryWrite writer;
        texture->VirtualTransfer(writer);
    }
    texture->UnloadFromGfxDevice(true);
    DestroySingleObject(texture);
    return 0;
}
} // namespace element_texture_fuzz
