#pragma once
// The upload of a mesh whose vertex bytes lie in a file of their own ("m_StreamData"): on the
// loading thread the mesh fills a command with the file range, its layout as stored and as the
// device takes it, and a copy of its index bytes; the asynchronous upload manager reads the range
// into its ring, a job converts the bytes to the device's layout in the ring's extra space, and
// the device thread makes and fills the GPU buffers. The bytes never enter the mesh: its
// main-thread awake step waits for the outcome and takes the buffers over.
//
//   MeshUploadCommand* command = AcquireMeshUploadCommand();
//   mesh.PrepareAsyncUpload(*command);
//   SubmitMeshUploadCommand(*command);
//   ...
//   if (WaitForMeshUpload(*command) == kMeshUploadBuffersCreated) ...   // main thread
//   ReleaseMeshUploadCommand(command);
//
// Commands come from a pool of 32 records made at start-up; an empty pool allocates another
// record, which then stays in the pool.
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

class GfxBuffer;
struct AsyncUploadCommand;

enum MeshUploadState : int32_t
{
    kMeshUploadPending = 0,
    kMeshUploadBuffersCreated = 1,
    kMeshUploadReadFailed = 2,
};

struct MeshUploadCommand
{
    uint64_t fileOffset = 0;
    uint32_t byteSize = 0;
    core::string path{kMemString};
    // The bytes as the file holds them, and as the device takes them (the mesh's layout).
    VertexData sourceLayout{kMemGfxDevice};
    VertexData destinationLayout{kMemGfxDevice};
    // The mesh's index bytes, copied so that the upload never reads the mesh (which may go away
    // while the upload is in flight). Empty when the mesh uploads its indices itself: quads and
    // strips become triangles first, and indices past the vertices are refused there.
    dynamic_array<uint8_t> indexBytes{kMemGfxDevice};
    uint32_t indexStride = 2;
    uint32_t indexCount = 0;
    // Names the GPU buffers.
    core::string name{kMemString};
    // The mesh's usage flags ask for kit collision meshes: the job keeps a copy of the
    // destination-layout bytes, which the main-thread step lends the mesh while it makes them
    // (the module's cooking object serves the main thread only).
    bool keepBytesForCollision = false;
    dynamic_array<uint8_t> collisionBytes{kMemGfxDevice};
    GfxBuffer* vertexBuffers[kMaxVertexStreams] = {};
    GfxBuffer* indexBuffer = nullptr;
    bool needsConversion = false;
    // The read bytes, and the destination-layout bytes (the read ones themselves when nothing
    // converts); both point into the upload manager's ring and are valid until the upload ends.
    const uint8_t* readData = nullptr;
    const uint8_t* staging = nullptr;
    std::atomic<int32_t> state{kMeshUploadPending};
    AsyncUploadCommand* request = nullptr;
    uint32_t requestVersion = 0;
    std::atomic<int32_t> refCount{0};
};

// A command with one reference (the caller's).
MeshUploadCommand* AcquireMeshUploadCommand();
// Drops one reference; the last one gives the record back to the pool (with any GPU buffers the
// mesh did not take released).
void ReleaseMeshUploadCommand(MeshUploadCommand* command);
// Takes a reference for the upload manager and queues the read. Without a manager or a device
// the command fails at once.
void SubmitMeshUploadCommand(MeshUploadCommand& command);
// Main thread: the final state (buffers created, or the read failed), asking the device to finish
// this upload now when it has not yet.
MeshUploadState WaitForMeshUpload(MeshUploadCommand& command);
// How many command records the pool has made (32 from start-up, more when more were in flight
// at once).
size_t GetMeshUploadCommandRecordCount();
