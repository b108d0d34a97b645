#pragma once
// The runtime view of a material: the shader it was built from, the property sheet drawing
// reads, the keyword set, the two cached keys, and the material's tag overrides and disabled
// passes. Reference counted and copy-on-write: render code acquires a reference for the frames it
// draws in, and the material copies the data before it changes anything someone else holds, so a
// held reference keeps the values it was taken with.
//
//   SharedMaterialData* data = material->AcquireSharedMaterialData();   // on the main thread
//   ... draw with data->properties on any thread ...
//   data->Release();
#include <cstdint>
#include <utility>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/SharedObject.h"

class Shader;

class SharedMaterialData : public ThreadSharedObject<SharedMaterialData, SharedObjectFactory<SharedMaterialData>>
{
public:
    enum Flags : uint8_t
    {
        kBuilt = 1,
        kInstancingEnabled = 2,
        kKeysStale = 4,
    };
    struct TagOverride
    {
        int32_t tag;
        int32_t value;
    };

    explicit SharedMaterialData(MemLabelId label)
        : ThreadSharedObject(label), properties(label), disabledPasses(label), tagOverrides(label)
    {
    }
    // A private copy of the source with its own count of one.
    SharedMaterialData(const SharedMaterialData& source)
        : ThreadSharedObject(source.GetMemoryLabel()),
          shader(source.shader),
          properties(source.properties, source.properties.GetMemoryLabel()),
          keywords(source.keywords),
          shadowCasterHash(source.shadowCasterHash),
          stateKey(source.stateKey),
          flags(uint8_t(source.flags & (kBuilt | kInstancingEnabled | kKeysStale))),
          materialID(source.materialID),
          disabledPasses(source.disabledPasses),
          tagOverrides(source.tagOverrides)
    {
    }
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;

    bool IsBuilt() const { return (flags & kBuilt) != 0; }
    bool AreKeysStale() const { return (flags & kKeysStale) != 0; }
    bool IsInstancingEnabled() const { return (flags & kInstancingEnabled) != 0; }
    void SetFlag(Flags flag, bool on) { flags = on ? uint8_t(flags | flag) : uint8_t(flags & ~flag); }

    // The override's value for the tag, 0 for none.
    int32_t GetTagOverride(int32_t tag) const
    {
        for (const TagOverride& entry : tagOverrides)
        {
            if (entry.tag == tag)
                return entry.value;
        }
        return 0;
    }

    // Keeps the fields every draw reads off the reference count's cache line: render node jobs
    // take a reference for every renderer of a shared material at once.
    char countPad[64] = {};
    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    uint32_t shadowCasterHash = 0;
    uint32_t stateKey = 0;
    uint8_t flags = 0;
    int32_t materialID = 0;
    // Light-mode tag ids of the passes the material disables, in stored order.
    dynamic_array<int32_t> disabledPasses;
    // Sorted by tag id, one entry per tag.
    dynamic_array<TagOverride> tagOverrides;

protected:
    ~SharedMaterialData() override = default;
    friend struct SharedObjectFactory<SharedMaterialData>;
};
