#pragma once
// ResourceImage: a companion file of a serialized file ("resG", "res") read whole into memory,
// so object reads that point into it need no further file access. A serialized file holds its
// images as a ResourceImageGroup and hands the group to the CachedReader of every object read.
//
//   ResourceImage image("Data/level0.resG");
//   const uint8_t* bytes = image.GetRange(offset, size);   // null when out of the image
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/CoreString.h"

class ResourceImage
{
public:
    // Reads the whole file. A file that cannot be read whole logs "Resource image couldn't be
    // loaded completely" and keeps a zero-filled buffer of the file's length; a file over 4 GiB
    // is refused and gives an empty image.
    explicit ResourceImage(const core::string& path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    // False when the read failed or the file was refused.
    bool IsComplete() const { return m_Complete; }
    // The bytes [offset, offset + size) of the image, or null (logged) when they do not lie
    // within it; offsets come from object data and are not trusted.
    const uint8_t* GetRange(uint64_t offset, uint64_t size) const;

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    bool m_Complete = false;
    core::string m_Path;
};

// The images of one serialized file, by slot: "resG", "res", then "resS" (streamed later, never
// preloaded). The group does not own them; their serialized file does.
enum ResourceImageSlot
{
    kResourceImageGlobal = 0,
    kResourceImageResource = 1,
    kResourceImageStreamed = 2,
    kResourceImageSlotCount = 3,
};

struct ResourceImageGroup
{
    ResourceImage* images[kResourceImageSlotCount] = {};
};
