// Streamed texture loading: 200 textures of 512 x 512 RGBA32 whose pixels lie in one resource
// file, each queued as the loading thread queues it, read into the upload manager's ring by the
// asynchronous reader and uploaded to the null device in time slices on this thread, with 4 job
// workers. Beside it the plain form: pread of each texture's range and UploadTexture2D, one after
// the other on one thread. The file sits in the page cache, so the figures compare the two roads'
// own costs (the null device digests every byte it is given, as a real upload copies it). The
// aim: the ring at most 1.2 times the plain form's time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/BenchmarkTemporaryFile.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr int kTextureCount = 200;
constexpr int kSide = 512;
constexpr size_t kTextureBytes = size_t(kSide) * kSide * 4;

const BenchmarkTemporaryFile& ResourceFile()
{
    return BenchmarkFileOfSize(kTextureBytes * kTextureCount);
}

std::vector<Texture2D*> s_Textures;

std::vector<Texture2D*>& StreamedTextures()
{
    if (s_Textures.empty())
    {
        for (int i = 0; i < kTextureCount; ++i)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
            texture->InitTexture(kSide, kSide, kTexFormatRGBA32, 0, 1, 1);
            texture->SetIsReadable(false);
            StreamingInfo& stream = texture->GetStreamDataForWrite();
            stream.path = ResourceFile().Path().c_str();
            stream.offset = uint32_t(kTextureBytes * size_t(i));
            stream.size = uint32_t(kTextureBytes);
            s_Textures.push_back(texture);
        }
    }
    return s_Textures;
}

void BM_StreamedTexturesThroughTheRing(benchmark::State& state)
{
    if (!ResourceFile().Ok())
        return state.SkipWithError("could not write the resource file");
    std::vector<Texture2D*>& textures = StreamedTextures();
    GfxDevice& device = GetGfxDevice();
    AsyncUploadSettings settings;
    settings.bufferSizeMB = 16;
    size_t uploads = 0;
    for (auto _ : state)
    {
        device.BeginFrame();
        for (Texture2D* texture : textures)
            Texture::BeginAsyncUpload(*texture, 0, false);
        for (Texture2D* texture : textures)
            while (!AsyncUploadManager::IsDone(texture->GetAsyncUploadHandle()))
                device.AsyncUploadTimeSlicedUpdate(4, settings);
        uploads = static_cast<NullGfxDevice&>(device).CountCalls("UploadTexture2D");
        device.EndFrame();
    }
    // Every texture reached the device in each pass (a failed read would leave it out).
    state.counters["uploads"] = double(uploads);
    state.SetItemsProcessed(state.iterations() * kTextureCount);
    state.SetBytesProcessed(state.iterations() * int64_t(kTextureBytes) * kTextureCount);
}
BENCHMARK(BM_StreamedTexturesThroughTheRing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreadThenUploadOnOneThread(benchmark::State& state)
{
    if (!ResourceFile().Ok())
        return state.SkipWithError("could not write the resource file");
    const int descriptor = open(ResourceFile().Path().c_str(), O_RDONLY);
    if (descriptor < 0)
        return state.SkipWithError("could not open the resource file");
    std::vector<uint8_t> buffer(kTextureBytes);
    GfxDevice& device = GetGfxDevice();
    std::vector<TextureID> ids;
    for (int i = 0; i < kTextureCount; ++i)
        ids.push_back(Texture::TakeTextureID());
    for (auto _ : state)
    {
        device.BeginFrame();
        for (int i = 0; i < kTextureCount; ++i)
        {
            if (pread(descriptor, buffer.data(), kTextureBytes, off_t(kTextureBytes) * i) != ssize_t(kTextureBytes))
                return state.SkipWithError("short read");
            device.DeleteTexture(ids[size_t(i)]);
            device.UploadTexture2D(ids[size_t(i)], 2, buffer.data(), int(kTextureBytes), kSide, kSide,
                                   kFormatRGBA8_UNorm, 1, 0);
        }
        device.EndFrame();
    }
    for (TextureID id : ids)
        Texture::GiveBackTextureID(id);
    close(descriptor);
    state.SetItemsProcessed(state.iterations() * kTextureCount);
    state.SetBytesProcessed(state.iterations() * int64_t(kTextureBytes) * kTextureCount);
}
BENCHMARK(BM_PreadThenUploadOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

bool Start()
{
    EngineInitializationOptions options;
    options.linkedClassModule = "Benchmarks";
    options.batchDeletionThread = false;
    options.jobWorkerCount = 4;
    if (!InitializeEngineNoGraphics(options))
        return false;
    SetGfxThreadingMode(0);
    InstallGfxDevice(*TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    // The device takes 512 x 512 textures whole (without caps it would take the 1 x 1 stand-in).
    FillNullGfxDeviceCaps(GetGraphicsCaps());
    CreateAsyncReadManager();
    return GetAsyncUploadManagerPtr() != nullptr;
}

void Stop()
{
    for (Texture2D* texture : s_Textures)
        DestroySingleObject(texture);
    s_Textures.clear();
    DestroyGfxDevice();
    CleanupEngine();
}
} // namespace

int main(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(argc, argv, &Start, &Stop);
}
