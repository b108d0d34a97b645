/*
 * Resolves the instance IDs in the render manager's two camera lists to live cameras and copies
 * each one's position, field of view and pixel height into a record. Records are appended, so
 * entries already in the array stay in front.
 */
#include "Runtime/Camera/StreamingCameras.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Streaming/Textures/TextureStreamingJob.h"

namespace
{
void AppendStreamingCameras(const dynamic_array<int32_t>& list, dynamic_array<StreamingCameraRecord>& cameras)
{
    for (int32_t id : list)
    {
        const Camera* camera = dynamic_cast<const Camera*>(Object::IDToPointer(id));
        if (camera == nullptr)
            continue;
        // A camera has no streaming scale of its own: 1 leaves the distance factor as it is.
        const Transform* transform = camera->QueryComponent<Transform>();
        // A camera without a transform still gets a record, placed at the origin.
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        cameras.push_back(StreamingCameraRecord{position, camera->GetFov(),
                                                int32_t(camera->GetPixelRect().height), 0.0f, 1.0f});
    }
}
} // namespace

void AppendRenderManagerStreamingCameras(dynamic_array<StreamingCameraRecord>& cameras)
{
    const RenderManager* manager = GetRenderManagerPtr();
    // Without a render manager the array is left as it came in.
    if (manager == nullptr)
        return;
    AppendStreamingCameras(manager->GetOnscreenCameras(), cameras);
    AppendStreamingCameras(manager->GetOffscreenCameras(), cameras);
}
