#pragma once
// Render nodes for the drawing tests: identity matrices and nothing else set, as a renderer's fill
// leaves a node before it adds its type data and callbacks.
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Math/Matrix4x4.h"

inline RenderNode MakeTestRenderNode()
{
    RenderNode node{};
    node.transformInfo.worldMatrix = Matrix4x4f::identity;
    node.transformInfo.prevWorldMatrix = Matrix4x4f::identity;
    return node;
}
