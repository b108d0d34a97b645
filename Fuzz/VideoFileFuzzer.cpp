// The video layer's reading of a movie file from arbitrary bytes: served to an asset through its
// resource loader as a slice would be, its keys loaded, then an item made that decodes its
// pictures and feeds its sound to a tap for the first seconds. A truncated or corrupted file must
// be refused cleanly (failed keys, a failed item or a decoding error); nothing may crash, hang or
// allocate by a stored size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Fuzz/FuzzMovie.h"
#include "Platform/AVFoundation/AVAsset.h"

namespace
{
class MemoryDelegate : public AVAssetResourceLoaderDelegate
{
public:
    MemoryDelegate(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest* request) override
    {
        if (AVAssetResourceLoadingContentInformationRequest* information = request->contentInformationRequest())
        {
            information->contentLength = m_Size;
            information->byteRangeAccessSupported = true;
        }
        if (AVAssetResourceLoadingDataRequest* data = request->dataRequest())
        {
            const uint64_t offset = data->requestedOffset();
            if (offset >= m_Size)
                return false;
            const size_t length = static_cast<size_t>(std::min<uint64_t>(data->requestedLength(), m_Size - offset));
            NSData* bytes = new NSData(const_cast<uint8_t*>(m_Data + offset), length, nullptr);
            data->respondWithData(bytes);
            bytes->release();
        }
        request->finishLoading();
        return true;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 22))
        return 0;
    MemoryDelegate delegate(data, size);
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::URLAssetWithURL("fuzzvideo://movie.mov");
    asset->resourceLoader().setDelegate(&delegate);
    FuzzPlayMovieAsset(asset);
    asset->resourceLoader().setDelegate(nullptr);
    return 0;
}
