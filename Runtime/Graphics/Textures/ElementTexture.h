#pragma once
// What the volume texture, the 2D array and the cube array have in common: one CPU buffer of
// equally sized elements (the whole volume, an array slice, a cube face), each holding its mip
// chain, element after element; the buffer's lifecycle (creation, upload, giving the buffer up
// after the upload of a texture that is not readable, reloading it from the file); the mip
// rebuild; and the checked read of the stored pixels.
//
// Each kind says what differs: its creation checks, whether the device holds the kind, the
// device upload call, and the stored fields around the shared ones:
//
//   template <class TransferFunction>
//   void Texture2DArray::Transfer(TransferFunction& transfer)
//   {
//       Super::Transfer(transfer);
//       StoredElementDescription stored = DescribeStored();
//       TransferStoredHeader(transfer, stored);
//       transfer.Transfer(stored.height, "m_Height");   // the kind's own fields
//       ...
//       TransferStoredSettings(transfer, stored);
//       TransferStoredPixels(transfer, stored);
//   }
//
// Not a class of the type table: the kinds register with Texture as their base.
// Main thread, except the stored-form read (the loading thread).
#include <cstdint>
#include "Runtime/Graphics/Textures/Texture.h"

class GfxDevice;

// A texture's stored description, read before the pixels are.
struct StoredElementDescription
{
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Slices of a volume, elements of a 2D array, cubemaps of a cube array.
    int32_t depth = 0;
    int32_t mipCount = 1;
    uint32_t dataSize = 0;
    // Older class versions store a legacy texture format.
    bool legacyFormat = false;
};

// How a description lays out in the buffer.
struct ElementLayout
{
    int32_t width = 0;
    int32_t height = 0;
    // The depth the texture reports: volume slices, array elements, cube faces.
    int32_t depth = 0;
    int32_t mipCount = 1;
    // Elements in the buffer, and the depth of each (the volume's slices, else 1).
    int32_t elementCount = 0;
    int32_t elementDepth = 1;
    uint64_t elementSize = 0;

    uint64_t Size() const { return elementSize * uint64_t(elementCount); }

    // A volume: one element of every slice, the chain halving the depth too.
    static ElementLayout Volume(int width, int height, int depth, GraphicsFormat format, int mipCount);
    // An array: `slices` 2D elements (array slices, cube faces), each with its own chain.
    static ElementLayout Slices(int width, int height, int slices, GraphicsFormat format, int mipCount);
};

class ElementTexture : public Texture
{
public:
    // What differs between the kinds in the shared steps.
    struct Traits
    {
        // The kind's name in the stored-data refusal.
        const char* className;
        // The refusal of a mip rebuild of a compressed format.
        const char* compressedRebuildRefusal;
        // Every byte of a new buffer.
        uint8_t newBufferFill;
        // Formats the device cannot filter linearly sample with point filtering.
        bool pointFilterUnfilterable;
        // One block of slack after the pixels, for readers that step a whole block at the end.
        bool blockSlack;
    };

    ~ElementTexture() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeOnLoadingThread() override;
    void Reset() override;

    void ApplySettings() override;
    bool IsReloadable() const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDataDepth() const override { return m_Depth; }
    bool IsReadable() const override { return m_IsReadable; }
    bool HasTextureData() const override { return m_Data != nullptr; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;
    // The first element's top level.
    bool ExtractImage(const ImageReference& destination, int blitMode, bool useMatchingMip, int image) const override;

    uint64_t GetRuntimeMemorySize() const { return m_DataSize; }

    // Rebuilds the mips when asked, then uploads.
    void UpdateImageData(bool rebuildMipMaps);
    // Every element's chain from its top level; compressed formats are refused (logged).
    void RebuildMipMap();

    GraphicsFormat GetFormat() const { return m_Format; }
    uint8_t* GetImageDataPointer() { return m_Data; }
    const uint8_t* GetImageDataPointer() const { return m_Data; }
    uint64_t GetImageDataSize() const { return m_DataSize; }
    // Bytes of one element with all its mips.
    uint64_t GetElementSize() const { return m_ElementSize; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    // The pixels now live in a resource file (the content builder moved them there): the buffer
    // goes, the description stays, and the stored form names the stream in place of the bytes.
    // The texture is no longer readable.
    void MovePixelsToStream(const StreamingInfo& stream);

    // The code creation path shared by the script constructors: registers and resets a new
    // texture; then `initialised` decides: kept (true), or destroyed (false). The kept texture is
    // not awake yet: the caller binds it to its script object first, then awakes it from code.
    static void PrepareForCreation(ElementTexture* texture);
    static bool FinishCreation(ElementTexture* texture, bool initialised);

protected:
    ElementTexture(MemLabelId label, ObjectCreationMode mode, const Traits& traits);

    // Whether the current device holds the kind at all.
    virtual bool DeviceHoldsKind() const = 0;
    // The device's upload of the buffer (only called with pixels).
    virtual void SendToDevice(GfxDevice& device) = 0;
    // The layout a stored description needs, false when its sizes, format or mips cannot be.
    virtual bool LayoutStored(const StoredElementDescription& stored, GraphicsFormat format,
                              ElementLayout& layout) const = 0;

    // Creation: the mip count a request gets, with flag bit 0 asking for mips: a count within
    // the chain is kept, anything else is the full chain (or one level without the bit).
    static int ChooseMipCount(uint32_t flags, int requested, int fullChain);
    // Creation checks of the array kinds' format and slice size against the device's limits;
    // false (logged, naming the kind) when refused.
    bool CheckSliceCreation(const char* kindName, int width, int height, GraphicsFormat format) const;
    // Creation: a new buffer for the layout, filled; false silently when memory ran out. Only
    // then does the texture change, so a refusal leaves it describing its own buffer.
    bool AdoptNewBuffer(const ElementLayout& layout, GraphicsFormat format);

    // The stored form's shared fields, around the kind's own.
    StoredElementDescription DescribeStored() const;
    template <class TransferFunction>
    void TransferStoredHeader(TransferFunction& transfer, StoredElementDescription& stored);
    template <class TransferFunction>
    void TransferStoredSettings(TransferFunction& transfer, StoredElementDescription& stored);
    // The pixels (or the stream that holds them). On reading, the description must need exactly
    // the stored bytes before any are taken; otherwise the texture is left empty (logged).
    template <class TransferFunction>
    void TransferStoredPixels(TransferFunction& transfer, const StoredElementDescription& stored);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    GraphicsFormat m_Format = kFormatNone;

private:
    void ReleaseDeviceTexture();
    void UploadTexture();
    void Clear();
    void Adopt(uint8_t* pixels, const ElementLayout& layout, GraphicsFormat format);
    void FreePixelsAfterUpload();

    Traits m_Traits;
    uint8_t* m_Data = nullptr;
    uint64_t m_DataSize = 0;
    uint64_t m_ElementSize = 0;
    int32_t m_ElementCount = 0;
    int32_t m_ElementDepth = 1;
    bool m_IsReadable = true;
};
