#pragma once
// The upload of a mesh whose vertex bytes lie in a file of their own ("m_StreamData"): on the
// loading thread the mesh fills a command with the file range and its layout, as stored and as
// the device takes it; the bytes are read and converted into the command (never into the mesh);
// the mesh's main-thread awake step waits for the outcome and uploads them to its GPU buffers.
//
//   MeshUploadCommand* command = AcquireMeshUploadCommand();
//   mesh.PrepareAsyncUpload(*command);
//   SubmitMeshUploadCommand(*command);
//   ...
//   if (WaitForMeshUpload(*command) == kMeshUploadBuffersCreated) ...
//   ReleaseMeshUploadCommand(command);
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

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
    bool needsConversion = false;
    // The read bytes, and the destination-layout bytes (the read ones themselves when nothing
    // converts).
    dynamic_array<uint8_t> readData{kMemGfxDevice};
    dynamic_array<uint8_t> staging{kMemGfxDevice};
    std::atomic<int32_t> state{kMeshUploadPending};
    std::atomic<int32_t> refCount{0};

    const uint8_t* GetStagingData() const { return needsConversion ? staging.data() : readData.data(); }
};

// A command with one reference (the caller's).
MeshUploadCommand* AcquireMeshUploadCommand();
// Drops one reference; the last one frees the command.
void ReleaseMeshUploadCommand(MeshUploadCommand* command);
// Takes a reference for the reading side and starts it. The asynchronous upload manager is not
// built yet: the bytes are read and converted here, on the calling (loading) thread.
void SubmitMeshUploadCommand(MeshUploadCommand& command);
// The final state: buffers created, or the read failed.
MeshUploadState WaitForMeshUpload(MeshUploadCommand& command);
