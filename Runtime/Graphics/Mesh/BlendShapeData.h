#pragma once
// A mesh's blend shapes as stored: the changed vertices of every frame, the frames (shapes) as
// ranges of those vertices, the named channels as ranges of frames, and each frame's full
// weight. Kept with the mesh and written back as read; nothing on this platform samples them.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Vector3.h"

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0;
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

struct MeshBlendShapeChannel
{
    core::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    BlendShapeData() = default;
    explicit BlendShapeData(MemLabelId label) : vertices(label), shapes(label), channels(label), fullWeights(label) {}

    bool empty() const { return vertices.empty() && shapes.empty() && channels.empty() && fullWeights.empty(); }
    void clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        channels.clear_dealloc();
        fullWeights.clear_dealloc();
    }
    // Every frame's vertices lie inside the vertex list and name a vertex below vertexCount, and
    // every channel's frames lie inside the frame and weight lists.
    bool IsValid(uint32_t vertexCount) const;

    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    dynamic_array<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;
};
