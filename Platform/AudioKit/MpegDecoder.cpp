// MPEG decoding in feed mode: the reader hands over the sample's frames as it reads them.
#include "Platform/AudioKit/MpegDecoder.h"
#include <mpg123.h>
#include <mutex>

namespace FMOD
{
MpegDecoder::~MpegDecoder()
{
    if (m_Handle != nullptr)
        mpg123_delete(static_cast<mpg123_handle*>(m_Handle));
}

bool MpegDecoder::Reset(int rate, int channels)
{
    static std::once_flag s_MpegLibraryStarted;
    // The library is started once per process, however many decoders exist and whichever thread
    // resets first.
    std::call_once(s_MpegLibraryStarted, [] { mpg123_init(); });
    if (m_Handle != nullptr)
        mpg123_delete(static_cast<mpg123_handle*>(m_Handle));
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    // The new handle is stored before it is set up, so when a later step refuses, the destructor
    // or the next Reset still frees it.
    m_Handle = handle;
    if (handle == nullptr)
        return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // All output formats are cleared and then one is allowed, so the library cannot pick a
    // different rate, channel count or encoding from the stream.
    if (mpg123_format_none(handle) != MPG123_OK ||
        mpg123_format(handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return false;
    return mpg123_open_feed(handle) == MPG123_OK;
}

void MpegDecoder::Feed(const uint8_t* bytes, size_t size)
{
    if (m_Handle != nullptr && size > 0)
        mpg123_feed(static_cast<mpg123_handle*>(m_Handle), bytes, size);
}

size_t MpegDecoder::Decode(uint8_t* out, size_t size, bool& needMore, bool& failed)
{
    needMore = false;
    failed = m_Handle == nullptr;
    size_t total = 0;
    while (!failed && total < size)
    {
        size_t done = 0;
        const int result = mpg123_read(static_cast<mpg123_handle*>(m_Handle), out + total, size - total, &done);
        total += done;
        if (result == MPG123_NEED_MORE)
        {
            needMore = true;
            break;
        }
        // A new-format result may carry no bytes at all, so the loop goes on with whatever `done`
        // reported.
        if (result == MPG123_NEW_FORMAT || result == MPG123_OK)
            continue;
        if (result == MPG123_DONE)
            break;
        failed = true;
    }
    return total;
}
} // namespace FMOD
