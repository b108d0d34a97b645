#pragma once
// Filling a render node's mesh record: what mesh renderers and command-buffer mesh draws attach to
// their nodes (the node's clean-up, DrawUtil::CleanupMeshNode, drops the references it holds).
//
//   node.customData = FillMeshRenderingData(*mesh, nullptr, cursor);
struct MeshRenderingData;
class Mesh;
class PageAllocatorCursor;
class RenderNodeReferenceRun;

// The record for the mesh (and its additional-streams mesh, may be null) from the node's page
// cursor, holding a reference on each mesh's shared data; null when no page could be had. A
// node-preparation job passes its run, which counts the mesh's reference.
MeshRenderingData* FillMeshRenderingData(Mesh& mesh, Mesh* additional, PageAllocatorCursor& cursor,
                                         RenderNodeReferenceRun* run = nullptr);
