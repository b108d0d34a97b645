#pragma once
// Projectors: a material projected onto the renderers inside a frustum. The render manager keeps
// the ordered set of active projectors; when a camera's render nodes are prepared, each projector
// may add one node after the prepared ones that, drawn by the forward loop at its material's render
// queue, redraws the covered renderers with the projector's material and matrices.
//
//   Projector projector;                       // settings, material and game object
//   projector.settings.fieldOfView = 30.0f;
//   projector.material = PPtr<Material>(material);
//   projector.gameObject = PPtr<GameObject>(go);
//   GetRenderManager().AddProjector(&projector);   // remove it before it goes
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"

class GameObject;
class Material;
class PageAllocatorCursor;
class RenderNodeQueue;
struct RenderLoopContext;

struct ProjectorSettings
{
    float nearClip = 0.1f;
    float farClip = 100.0f;
    float fieldOfView = 60.0f; // degrees
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    uint32_t ignoreLayers = 0;
};

struct ProjectorMatrices
{
    // Texture space of the projection: world to [0, 1] x [0, 1] through the frustum.
    Matrix4x4f projector;
    // The distance along the projector's axis over the far clip, in x.
    Matrix4x4f distance;
    // The distance past the near clip over the clip range, in x.
    Matrix4x4f clip;
    // The frustum whose planes select the covered renderers.
    Matrix4x4f worldToClip;
};

void ComputeProjectorMatrices(const ProjectorSettings& settings, const Matrix4x4f& worldToLocal,
                              ProjectorMatrices& out);

// A projector of the set: its frustum is the game object's transform; its layer and scene mask
// decide which cameras see it.
struct Projector
{
    ProjectorSettings settings;
    PPtr<Material> material;
    PPtr<GameObject> gameObject;
};

// The render queue a projector's node draws at: its material's custom queue, else its shader's.
int32_t GetProjectorRenderQueue(const Projector& projector);

// Adds the projector's node at nodeIndex (the node array must reach it); 1 when it did, 0 when the
// projector has no material or game object, the current camera does not see it, or no queue node
// lies in its frustum outside its ignored layers. `key` goes into the node's layer field.
int AddProjectorNode(int32_t key, int32_t nodeIndex, const Projector& projector, RenderNodeQueue& queue,
                     PageAllocatorCursor& allocator);

// Lists the queue's projector nodes as the loop's callback custom nodes, in ascending queue order
// (set order among equal queues). None while a replacement shader draws.
void AddProjectorCustomNodes(RenderLoopContext& context);
