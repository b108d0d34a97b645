/*
 * Creates textures for script objects and reads back their size, format and raw bytes. A creation
 * call casts the script's integers, asks the engine for a texture and connects it to the script
 * object, returning 1, or 0 when the engine made none. The cubemap, 3D and array kinds share Bind
 * for that last step. The readers unwrap their object through Self and raise if it has no native
 * texture.
 */
#include "Runtime/Export/Graphics/TextureBindings.h"
#include <cstring>
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// T is the native type the caller needs: the size queries ask for the base Texture and so serve
// its derived kinds, while the format and raw data calls insist on Texture2D.
template <class T>
T& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<T>(self).GetNativeObjectOrThrow();
}

// The new texture is bound to its script object before it wakes, so that its awakening already
// sees the wrapper.
ScriptingBool Bind(osk::Object* self, Object* texture)
{
    // Nothing has been connected yet, so after a failed creation the script object stays without a
    // native texture.
    if (texture == nullptr)
        return 0;
    Scripting::ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
    return 1;
}
} // namespace

int32_t Texture_GetDataWidth(osk::Object* self)
{
    return Self<Texture>(self).GetDataWidth();
}

int32_t Texture_GetDataHeight(osk::Object* self)
{
    return Self<Texture>(self).GetDataHeight();
}

int32_t Texture2D_get_format(osk::Object* self)
{
    const Texture2D& texture = Self<Texture2D>(self);
    // When pixel data is held, its format is the answer; the texture's own record is used only
    // without it.
    if (const SharedTextureData* data = texture.GetSharedTextureData())
        return data->GetFormat();
    const TextureFormat stored = texture.GetTextureFormat();
    // A recorded format of -1 means none was set, and scripts are given ARGB32 in its place.
    return stored == static_cast<TextureFormat>(-1) ? kTexFormatARGB32 : stored;
}

ScriptingBool Texture2D_Internal_CreateImpl(osk::Object* self, int32_t width, int32_t height, int32_t mipCount,
                                            int32_t format, int32_t flags, void* nativeTexture)
{
    // Flags beyond the creation bit set are not the script's to ask for.
    Texture2D* texture = CreateTexture2D(width, height, mipCount, static_cast<GraphicsFormat>(format),
                                         static_cast<uint8_t>(flags & 0xFF), nativeTexture);
    // Leaves before the connection is made, so the 0 tells the script that its object has no
    // texture behind it.
    if (texture == nullptr)
        return 0;
    Scripting::ConnectScriptingWrapperToObject(self, texture);
    return 1;
}

osk::Array* Texture2D_GetRawTextureData(osk::Object* self)
{
    const Texture2D& texture = Self<Texture2D>(self);
    const SharedTextureData* data = texture.GetSharedTextureData();
    // Missing pixel data counts as size 0, which makes a data pointer certain wherever size is
    // above 0.
    const uint64_t size = data != nullptr ? data->GetDataSize() : 0;
    // A script array's length is a signed 32-bit number, so 2147483647 bytes is the most that
    // fits. A 16384 by 16384 texture at 8 bytes a pixel takes 2147483648, one too many, and would
    // turn negative in the cast below.
    if (size > 0x7FFFFFFF)
    {
        TEVRA_LOG_ERROR_OBJECT(texture.GetInstanceID(), "Texture data of %llu bytes is too large for a script array",
                               static_cast<unsigned long long>(size));
        // The script gets an empty array, not null, so it can still read the length.
        return Scripting::NewArray(GetCommonScriptingClasses()->byteClass, 1, 0).Get();
    }
    ScriptingArrayPtr array = Scripting::NewArray(GetCommonScriptingClasses()->byteClass, 1, static_cast<int32_t>(size));
    // An empty array has no first element to point at, so the copy runs only for a size above 0.
    // With nothing to copy, an unreadable texture logs an error, while a readable one returns the
    // empty array silently.
    if (size > 0)
        std::memcpy(Scripting::GetArrayElementPtr(array, 0, 1), data->GetData(), static_cast<size_t>(size));
    else if (!texture.IsReadable())
        TEVRA_LOG_ERROR_OBJECT(texture.GetInstanceID(),
                               "Texture needs to be marked as Read/Write to be able to GetRawTextureData in player");
    return array.Get();
}

ScriptingBool Cubemap_Internal_CreateImpl(osk::Object* self, int32_t size, int32_t mipCount, int32_t format,
                                          int32_t flags, void* nativeTexture)
{
    // Only the low eight flag bits are kept, as for 2D textures: 0x104 becomes 0x04.
    return Bind(self, CreateCubemap(size, mipCount, static_cast<GraphicsFormat>(format),
                                    static_cast<uint8_t>(flags & 0xFF), nativeTexture));
}

ScriptingBool Texture3D_Internal_CreateImpl(osk::Object* self, int32_t width, int32_t height, int32_t depth,
                                            int32_t mipCount, int32_t format, int32_t flags)
{
    return Bind(self, CreateTexture3D(width, height, depth, mipCount, static_cast<GraphicsFormat>(format),
                                      static_cast<uint32_t>(flags)));
}

ScriptingBool Texture2DArray_Internal_CreateImpl(osk::Object* self, int32_t width, int32_t height, int32_t depth,
                                                 int32_t mipCount, int32_t format, int32_t flags)
{
    // For this kind, depth is the number of slices in the array.
    return Bind(self, CreateTexture2DArray(width, height, depth, mipCount, static_cast<GraphicsFormat>(format),
                                           static_cast<uint32_t>(flags)));
}

ScriptingBool CubemapArray_Internal_CreateImpl(osk::Object* self, int32_t size, int32_t count, int32_t mipCount,
                                               int32_t format, int32_t flags)
{
    // The count is handed on as given; no multiplication by the six faces of a cube happens here.
    return Bind(self, CreateCubemapArray(size, count, mipCount, static_cast<GraphicsFormat>(format),
                                         static_cast<uint32_t>(flags)));
}
