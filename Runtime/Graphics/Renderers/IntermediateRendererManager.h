#pragma once
// The per-camera lists of intermediate renderers, by camera instance ID. A camera's list is
// cleared after that camera has rendered, every list once per frame, and a camera's list is
// removed when the camera is destroyed. Made at start-up and destroyed at shutdown, when the
// remaining requests are released.
//
//   GetIntermediateRendererManager().GetOrCreate(camera.GetInstanceID()).Add(request);
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/HashMap.h"

class IntermediateRenderers;

class IntermediateRendererManager
{
public:
    explicit IntermediateRendererManager(MemLabelId label);
    ~IntermediateRendererManager();
    IntermediateRendererManager(const IntermediateRendererManager&) = delete;
    IntermediateRendererManager& operator=(const IntermediateRendererManager&) = delete;

    // The camera's list, made empty on first use.
    IntermediateRenderers& GetOrCreate(int32_t cameraID);
    // Null when the camera has none.
    IntermediateRenderers* Find(int32_t cameraID) const;
    // Clear (fromIndex) on the camera's list; nothing when it has none.
    void Clear(int32_t cameraID, size_t fromIndex);
    void ClearAll();
    // Clears the camera's list and frees it.
    void Remove(int32_t cameraID);
    size_t GetListCount() const { return m_Lists.size(); }

private:
    MemLabelId m_Label;
    core::hash_map<int32_t, IntermediateRenderers*> m_Lists;
};

IntermediateRendererManager& GetIntermediateRendererManager();
bool HasIntermediateRendererManager();
