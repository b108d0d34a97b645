/*
 * Translates the build settings' renderer ids into the shell's codes, and owns the mounted asset
 * catalog from mount to unmount. A single pointer records the mount, so there is at most one
 * catalog at a time.
 */
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// Launch state; main thread only.
struct LaunchState
{
    AssetCatalogFileSystemHandler* assetCatalog = nullptr;
};
LaunchState s_Launch;
} // namespace

int TevraGetRequestedRenderingAPIs(int max, int* out)
{
    if (max < 1 || out == nullptr)
        return 0;
    int written = 0;
    if (const BuildSettings* settings = GetBuildSettingsPtr())
    {
        // Limits the entries looked at to max, and each entry writes at most one code, so out
        // cannot overflow.
        const size_t considered =
            settings->m_GraphicsAPIs.size() < size_t(max) ? settings->m_GraphicsAPIs.size() : size_t(max);
        for (size_t i = 0; i < considered; ++i)
        {
            switch (settings->m_GraphicsAPIs[i])
            {
                case 8: out[written++] = kTevraRenderingAPIOpenGLES2; break;
                case 11: out[written++] = kTevraRenderingAPIOpenGLES3; break;
                case 16: out[written++] = kTevraRenderingAPIMetal; break;
                default: break;
            }
        }
    }
    // max is at least 1 here, so there is room for the fallback code.
    if (written == 0)
        out[written++] = kTevraRenderingAPIOpenGLES2;
    return written;
}

bool TevraMountAssetCatalog(const char* bundlePath)
{
    // A second call keeps the first catalog, even when it names another bundle.
    if (s_Launch.assetCatalog != nullptr)
        return false;
    const core::string assets = AppendPathName(bundlePath != nullptr ? bundlePath : "", "Assets");
    s_Launch.assetCatalog = TEVRA_NEW(AssetCatalogFileSystemHandler, kMemFile)("res:", assets.c_str());
    GetVirtualFileSystem().MountHandler(s_Launch.assetCatalog);
    return true;
}

void TevraUnmountAssetCatalog()
{
    if (s_Launch.assetCatalog == nullptr)
        return;
    // The handler is unmounted before it is deleted so that the file system does not keep a
    // dangling pointer. If the file system is already gone, only the deletion remains.
    if (VirtualFileSystem* files = GetVirtualFileSystemIfExists())
        files->UnmountHandler(s_Launch.assetCatalog);
    TEVRA_DELETE(s_Launch.assetCatalog, kMemFile);
    s_Launch.assetCatalog = nullptr;
}

bool IsAssetCatalogMounted()
{
    return s_Launch.assetCatalog != nullptr;
}
