#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Reads the command's file range into its read buffer; false when the file cannot be opened or
// holds fewer bytes than asked for.
bool ReadFileRange(MeshUploadCommand& command)
{
    File file;
    if (!file.Open(command.path, kFileOpenRead))
        return false;
    command.readData.resize_uninitialized(command.byteSize);
    const size_t read = command.byteSize == 0 ? 0 : file.Read(command.fileOffset, command.readData.data(), command.byteSize);
    file.Close();
    return read == command.byteSize;
}

// The read side's work: the read, then the conversion into the device's layout.
void OnMeshDataRead(MeshUploadCommand& command, bool success)
{
    const VertexData& source = command.sourceLayout;
    const VertexData& destination = command.destinationLayout;
    // The layout's bytes must all be there: a range shorter than the layout is a failed read.
    if (success && command.readData.size() < source.GetDataSize())
        success = false;
    if (!success)
    {
        command.readData.clear_dealloc();
        command.state.store(kMeshUploadReadFailed, std::memory_order_release);
        return;
    }
    if (command.needsConversion)
    {
        command.staging.resize_initialized(destination.GetDataSize(), uint8_t{0});
        ConvertVertexChannels(source.GetVertexCount(), source.GetChannelMask() & destination.GetChannelMask(),
                              source.GetStreams(), source.GetChannels().channels, command.readData.data(),
                              destination.GetStreams(), destination.GetChannels().channels, command.staging.data());
    }
    command.state.store(kMeshUploadBuffersCreated, std::memory_order_release);
}
} // namespace

MeshUploadCommand* AcquireMeshUploadCommand()
{
    MeshUploadCommand* command = TEVRA_NEW(MeshUploadCommand, kMemGfxDevice)();
    command->refCount.store(1, std::memory_order_relaxed);
    return command;
}

void ReleaseMeshUploadCommand(MeshUploadCommand* command)
{
    if (command != nullptr && command->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TEVRA_DELETE(command, kMemGfxDevice);
}

void SubmitMeshUploadCommand(MeshUploadCommand& command)
{
    command.refCount.fetch_add(1, std::memory_order_relaxed);
    command.state.store(kMeshUploadPending, std::memory_order_relaxed);
    command.needsConversion = !VertexData::LayoutEquals(command.sourceLayout, command.destinationLayout);
    OnMeshDataRead(command, ReadFileRange(command));
    ReleaseMeshUploadCommand(&command);
}

MeshUploadState WaitForMeshUpload(MeshUploadCommand& command)
{
    // The reading side finished before SubmitMeshUploadCommand returned.
    return static_cast<MeshUploadState>(command.state.load(std::memory_order_acquire));
}
