// Sounds: decoded PCM in the format it came in, from user data, raw memory, a WAV file or a
// registered codec; opened from memory or through the file callbacks.
#include <algorithm>
#include <cstring>
#include <vector>
#include "Platform/AudioKit/AudioKitMixer.h"
#include "Runtime/Logging/LogAssert.h"

namespace FMOD
{
namespace
{
// Returns 0 for a format that is not plain PCM. Callers use that 0 as the sign to refuse the
// format, so a new PCM format has to be added here before a sound can hold it.
int BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return 1;
    case FMOD_SOUND_FORMAT_PCM16: return 2;
    case FMOD_SOUND_FORMAT_PCM24: return 3;
    case FMOD_SOUND_FORMAT_PCM32:
    case FMOD_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

// The limit is 1073741824 bytes, itself allowed. It keeps the byte size of a sound within 32 bits,
// which is why lengths and offsets elsewhere can be multiplied as unsigned int.
constexpr unsigned int kMaxSoundBytes = 1u << 30;
// A codec's sample is read in pieces of this much decoded PCM at first, the buffer doubling as the
// codec delivers more: the stored length bounds it, and the data really there sizes it.
constexpr unsigned int kFirstCodecReadBytes = 1u << 16;

// A reading position over bytes owned by someone else. Position never exceeds size: reading clamps
// its count and seeking refuses a larger target, so size - position cannot wrap.
struct MemoryFile
{
    const uint8_t* data;
    unsigned int size;
    unsigned int position;
};

// A short read still delivers what is there and reports the end of the file with it. With 100
// bytes and the position at 90, a request for 16 copies 10, sets the count to 10 and returns
// FMOD_ERR_FILE_EOF.
FMOD_RESULT MemoryRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    MemoryFile& file = *static_cast<MemoryFile*>(handle);
    const unsigned int available = file.size - file.position;
    const unsigned int count = std::min(size, available);
    // An empty file has no bytes at all (its data may be null): nothing is copied from it.
    if (count != 0)
        std::memcpy(buffer, file.data + file.position, count);
    file.position += count;
    if (read != nullptr)
        *read = count;
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT MemorySeek(void* handle, unsigned int pos, void*)
{
    MemoryFile& file = *static_cast<MemoryFile*>(handle);
    // A position equal to the size is accepted; the next read of one or more bytes then gives 0
    // bytes and the end of the file.
    if (pos > file.size)
        return FMOD_ERR_FILE_BAD;
    file.position = pos;
    return FMOD_OK;
}

// Puts a little-endian value together byte by byte, so it works at any alignment and on any host.
// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t ReadU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}
uint16_t ReadU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// The PCM description of a RIFF WAVE file (format 1 integer or 3 float), or false.
struct WavInfo
{
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int rate = 0;
    const uint8_t* data = nullptr;
    unsigned int bytes = 0;
};
// Walks the chunks after the 12-byte header until it meets the sample data. The description points
// into the caller's bytes, which must stay alive until the samples are copied.
FMOD_RESULT ParseWav(const uint8_t* bytes, unsigned int size, WavInfo& info)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return FMOD_ERR_FORMAT;
    bool haveFormat = false;
    unsigned int at = 12;
    // The subtraction cannot wrap, because the position never passes the size: a chunk longer than
    // the room left is refused before the step, and the pad byte is only skipped while there is
    // one.
    while (size - at >= 8)
    {
        const uint32_t chunk = ReadU32(bytes + at + 4);
        const uint8_t* body = bytes + at + 8;
        const unsigned int room = size - at - 8;
        if (std::memcmp(bytes + at, "fmt ", 4) == 0)
        {
            // The fields read below end at byte 16 of the chunk, so a shorter one is refused
            // before they are touched. Extra bytes in a longer chunk are skipped.
            if (chunk < 16 || chunk > room)
                return FMOD_ERR_FILE_EOF;
            const uint16_t tag = ReadU16(body);
            const uint16_t bits = ReadU16(body + 14);
            info.channels = ReadU16(body + 2);
            info.rate = static_cast<int>(ReadU32(body + 4));
            // Float is accepted at 32 bits only. For integers the cast relies on the PCM formats
            // being numbered by their bytes per sample: 16 bits / 8 = 2 is
            // FMOD_SOUND_FORMAT_PCM16.
            if (tag == 3 && bits == 32)
                info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
            else if (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
                info.format = static_cast<FMOD_SOUND_FORMAT>(bits / 8);
            else
                return FMOD_ERR_FORMAT;
            // The channel limit matches the one applied when a sound is made. A stored rate above
            // the int range turns negative in the cast and is refused here too.
            if (info.channels < 1 || info.channels > 8 || info.rate <= 0)
                return FMOD_ERR_FORMAT;
            haveFormat = true;
        }
        else if (std::memcmp(bytes + at, "data", 4) == 0)
        {
            // The samples cannot be described without the format, so a file with its data chunk
            // first is refused rather than searched further.
            if (!haveFormat)
                return FMOD_ERR_FORMAT;
            info.data = body;
            info.bytes = std::min<unsigned int>(chunk, room); // a truncated last chunk keeps what is there
            return FMOD_OK;
        }
        // Only the data chunk may run past the end of the file. For any other chunk the next
        // header would lie outside the bytes.
        if (chunk > room)
            return FMOD_ERR_FILE_EOF;
        // An odd chunk is padded to an even size; the pad byte of the last one may be missing.
        at += 8 + chunk;
        if ((chunk & 1u) != 0 && at < size)
            ++at;
    }
    return FMOD_ERR_FILE_EOF;
}
} // namespace

// A container owns its sub-sounds and deletes them directly, since release() refuses a sound with
// a parent. The count covers only finished sub-sounds, so a half-built container can be deleted as
// well.
Sound::~Sound()
{
    KitFree(m_Data, kKitMemorySample);
    for (int i = 0; i < m_SubSoundCount; ++i)
        delete m_SubSounds[i];
    delete[] m_SubSounds;
}

// Gives 0 when the format has no PCM size, so code that divides by it has to check first, as
// ToFrames does.
unsigned int Sound::FrameBytes() const
{
    return static_cast<unsigned int>(BytesPerSample(m_Format) * m_Channels);
}

// Rounds down to whole frames: 10 bytes of 16-bit stereo are 2 frames, and 10 ms at 48000 Hz are
// 480. Milliseconds go through double because the product could overflow 32 bits. Any unit not
// listed is taken as frames.
unsigned int Sound::ToFrames(unsigned int value, FMOD_TIMEUNIT unit) const
{
    switch (unit)
    {
    case FMOD_TIMEUNIT_PCMBYTES: return FrameBytes() > 0 ? value / FrameBytes() : 0;
    case FMOD_TIMEUNIT_MS: return static_cast<unsigned int>(static_cast<double>(value) * m_Frequency / 1000.0);
    default: return value;
    }
}

// Gives one channel of one frame as a float. Frames past the end read as silence, but the channel
// is not checked and must be below the sound's channel count.
float Sound::Sample(unsigned int frame, int c) const
{
    if (frame >= m_LengthFrames)
        return 0.0f;
    // Channels are interleaved: in 16-bit stereo, channel 1 of frame 3 starts at byte 3 * 4 + 1 *
    // 2 = 14.
    const uint8_t* at = m_Data + static_cast<size_t>(frame) * FrameBytes() + static_cast<size_t>(c) * BytesPerSample(m_Format);
    switch (m_Format)
    {
    // Eight-bit samples are unsigned with 128 as silence: 0 gives -1.0, 128 gives 0 and 255 gives
    // about 0.992.
    case FMOD_SOUND_FORMAT_PCM8: return (static_cast<float>(at[0]) - 128.0f) / 128.0f;
    case FMOD_SOUND_FORMAT_PCM16:
    {
        int16_t value;
        std::memcpy(&value, at, 2);
        return static_cast<float>(value) / 32768.0f;
    }
    case FMOD_SOUND_FORMAT_PCM24:
    {
        // The three bytes go into the top of the word so that the shift back down carries the
        // sign: FF FF FF becomes 0xFFFFFF00 and then -1. Placed at the bottom, it would read as
        // 16777215.
        const int32_t value = static_cast<int32_t>((static_cast<uint32_t>(at[0]) << 8) | (static_cast<uint32_t>(at[1]) << 16) |
                                                   (static_cast<uint32_t>(at[2]) << 24)) >> 8;
        return static_cast<float>(value) / 8388608.0f;
    }
    case FMOD_SOUND_FORMAT_PCM32:
    {
        int32_t value;
        std::memcpy(&value, at, 4);
        // A float cannot hold every 32-bit value, so the largest sample rounds up and gives
        // exactly 1.0.
        return static_cast<float>(value) / 2147483648.0f;
    }
    case FMOD_SOUND_FORMAT_PCMFLOAT:
    {
        // Float samples pass through unclamped, so values beyond -1 to 1 reach the mix as stored.
        float value;
        std::memcpy(&value, at, 4);
        return value;
    }
    default: return 0.0f;
    }
}

// Ends the voices that use the sound, takes it off the system's list and deletes it, sub-sounds
// included. Every pointer to it or to its sub-sounds is invalid afterwards.
FMOD_RESULT Sound::release()
{
    if (m_Parent != nullptr)
        return FMOD_ERR_INVALID_HANDLE; // released with its container
    AudioKitMixer& m = *m_System->m_Mixer;
    for (Channel* channel : m.channels)
    {
        // A voice may be playing one of the sub-sounds instead of the sound itself, and those are
        // deleted too. Both cases must end before the delete, or the voice would go on reading
        // freed samples.
        bool ours = channel->m_InUse && channel->m_Sound == this;
        for (int i = 0; i < m_SubSoundCount && !ours; ++i)
            ours = channel->m_InUse && channel->m_Sound == m_SubSounds[i];
        if (ours)
            channel->End();
    }
    m.sounds.erase(std::find(m.sounds.begin(), m.sounds.end(), this));
    // The object is gone after this, so only a constant may be returned.
    delete this;
    return FMOD_OK;
}

// Hands out the sample data itself, with offset and length in bytes, so writes take effect
// directly. The length is cut at the end: with 1000 bytes, offset 900 and length 200 give 100. The
// data never wraps, so the second part is empty. An empty sound refuses every offset.
FMOD_RESULT Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                        unsigned int* len2)
{
    const unsigned int total = m_LengthFrames * FrameBytes();
    if (ptr1 == nullptr || len1 == nullptr || offset >= total)
        return FMOD_ERR_INVALID_PARAM;
    *ptr1 = m_Data + offset;
    *len1 = std::min(length, total - offset);
    if (ptr2 != nullptr)
        *ptr2 = nullptr;
    if (len2 != nullptr)
        *len2 = 0;
    return FMOD_OK;
}

// Nothing needs copying back, because lock gave out the sound's own memory.
FMOD_RESULT Sound::unlock(void*, void*, unsigned int, unsigned int)
{
    return FMOD_OK;
}

FMOD_RESULT Sound::getSubSound(int index, Sound** subsound)
{
    // The sub-sound handed out still belongs to its container and dies with it.
    if (subsound == nullptr || index < 0 || index >= m_SubSoundCount)
        return FMOD_ERR_INVALID_PARAM;
    *subsound = m_SubSounds[index];
    return FMOD_OK;
}

FMOD_RESULT Sound::getNumSubSounds(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *count = m_SubSoundCount;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype)
{
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    switch (lengthtype)
    {
    case FMOD_TIMEUNIT_PCM: *length = m_LengthFrames; break;
    case FMOD_TIMEUNIT_PCMBYTES: *length = m_LengthFrames * FrameBytes(); break;
    // Whole milliseconds, rounded down: 1000 frames at 48000 Hz last 20.83 ms and are reported as
    // 20.
    case FMOD_TIMEUNIT_MS: *length = static_cast<unsigned int>(static_cast<double>(m_LengthFrames) * 1000.0 / m_Frequency); break;
    default: return FMOD_ERR_INVALID_PARAM;
    }
    return FMOD_OK;
}

FMOD_RESULT Sound::getFormat(int* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    if (type != nullptr)
        *type = 0;
    if (format != nullptr)
        *format = m_Format;
    if (channels != nullptr)
        *channels = m_Channels;
    if (bits != nullptr)
        *bits = BytesPerSample(m_Format) * 8;
    return FMOD_OK;
}

FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    if (frequency != nullptr)
        *frequency = m_Frequency;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = m_Mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::getOpenState(FMOD_OPENSTATE* state, unsigned int* percentbuffered, bool* starving, bool* diskbusy)
{
    if (state != nullptr)
        *state = m_OpenState;
    // The data is decoded in full before createSound returns, so there is no partial buffering or
    // starving to report, whatever the open state says.
    if (percentbuffered != nullptr)
        *percentbuffered = 100;
    if (starving != nullptr)
        *starving = false;
    if (diskbusy != nullptr)
        *diskbusy = false;
    return FMOD_OK;
}

FMOD_RESULT Sound::setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT startunit, unsigned int loopend,
                                 FMOD_TIMEUNIT endunit)
{
    const unsigned int start = ToFrames(loopstart, startunit);
    const unsigned int end = ToFrames(loopend, endunit);
    // The loop end is inclusive: a sound of 1000 frames loops whole from 0 to 999, and an end of
    // 1000 is refused. An empty sound therefore accepts no loop points. The old points stay when
    // the new ones are refused.
    if (start > end || end >= m_LengthFrames)
        return FMOD_ERR_INVALID_PARAM;
    m_LoopStart = start;
    m_LoopEnd = end;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT, unsigned int* loopend, FMOD_TIMEUNIT)
{
    if (loopstart != nullptr)
        *loopstart = m_LoopStart;
    if (loopend != nullptr)
        *loopend = m_LoopEnd;
    return FMOD_OK;
}

FMOD_RESULT Sound::addSyncPoint(unsigned int offset, FMOD_TIMEUNIT offsettype, const char*, void** point)
{
    if (ToFrames(offset, offsettype) > m_LengthFrames)
        return FMOD_ERR_INVALID_PARAM;
    ++m_SyncPointCount;
    // The handle is the running number of the point dressed as a pointer: 1 for the first, so it
    // is not null, and it must not be dereferenced.
    if (point != nullptr)
        *point = reinterpret_cast<void*>(static_cast<uintptr_t>(m_SyncPointCount));
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userdata)
{
    m_UserData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = m_UserData;
    return FMOD_OK;
}

// Turns user data, raw memory, codec data or a WAV file into decoded PCM. The output is null on
// failure, except for a non-blocking open, which gives a sound in either case.
FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    // The caller states the size of the structure it was built with; a different size means a
    // different layout, and its fields could not be read correctly.
    if (exinfo != nullptr && exinfo->cbsize != static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    AudioKitMixer& m = *m_Mixer;
    if ((mode & FMOD_NONBLOCKING) != 0)
    {
        // Opened at once, but ready only from the next update; a failed open is an empty sound
        // whose open state tells the error.
        const FMOD_RESULT opened = createSound(name_or_data, mode & ~FMOD_NONBLOCKING, exinfo, sound);
        // The caller gets FMOD_OK here and has to ask for the open state to learn of the failure.
        // The empty sound is listed like any other and has to be released too.
        if (opened != FMOD_OK)
        {
            Sound* failed = new Sound();
            failed->m_System = this;
            failed->m_Mode = mode;
            failed->m_OpenState = FMOD_OPENSTATE_ERROR;
            m.sounds.push_back(failed);
            *sound = failed;
            return FMOD_OK;
        }
        (*sound)->m_Mode |= FMOD_NONBLOCKING;
        (*sound)->m_OpenState = FMOD_OPENSTATE_LOADING;
        // Sub-sounds carry their own open state, so they have to be marked as loading along with
        // their container.
        for (int i = 0; i < (*sound)->m_SubSoundCount; ++i)
            (*sound)->m_SubSounds[i]->m_OpenState = FMOD_OPENSTATE_LOADING;
        return FMOD_OK;
    }
    // 3D wins when both placement flags are given, and 2D is the default.
    const FMOD_MODE placement = (mode & FMOD_3D) != 0 ? FMOD_3D : FMOD_2D;
    const FMOD_MODE loop = (mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0 ? (mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI))
                                                                              : FMOD_LOOP_OFF;
    // The placement and loop bits are cleared before the settled ones go in, so a sound's mode
    // states them even when the caller gave none: a mode of 0 is kept as FMOD_2D | FMOD_LOOP_OFF.
    const FMOD_MODE kept = (mode & ~(FMOD_2D | FMOD_3D | FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) | placement | loop;

    // A sound holding `frames` frames of the format, its data zeroed; null when too large.
    auto make = [&](FMOD_SOUND_FORMAT format, int channels, float rate, unsigned int frames) -> Sound* {
        const int sampleBytes = BytesPerSample(format);
        if (sampleBytes == 0 || channels < 1 || channels > 8 || !(rate > 0.0f))
            return nullptr;
        // Worked out in 64 bits, because the product can pass 32: 2^30 frames of 8 float channels
        // are 2^35 bytes, which would wrap to 0 and slip under the limit.
        const uint64_t bytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(sampleBytes * channels);
        if (bytes > kMaxSoundBytes)
            return nullptr;
        Sound* made = new Sound();
        made->m_System = this;
        made->m_Mode = kept;
        made->m_Format = format;
        made->m_Channels = channels;
        made->m_Frequency = rate;
        made->m_LengthFrames = frames;
        // The last frame itself, matching the inclusive end of setLoopPoints; an empty sound uses
        // 0 to avoid wrapping below zero.
        made->m_LoopEnd = frames > 0 ? frames - 1 : 0;
        if (bytes > 0)
        {
            made->m_Data = static_cast<uint8_t*>(KitAlloc(static_cast<unsigned int>(bytes), kKitMemorySample));
            if (made->m_Data == nullptr)
            {
                delete made;
                return nullptr;
            }
            std::memset(made->m_Data, 0, static_cast<size_t>(bytes));
        }
        return made;
    };
    // Only a complete sound is put on the system's list. Until then the failure paths can delete
    // it without taking it off again.
    auto finish = [&](Sound* made) {
        m.sounds.push_back(made);
        *sound = made;
        return FMOD_OK;
    };

    if ((mode & FMOD_OPENUSER) != 0)
    {
        if (exinfo == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        // A format without a PCM size or a channel count of zero or less gives a value that is
        // refused here, before it is used as a divisor.
        const int frameBytes = BytesPerSample(exinfo->format) * exinfo->numchannels;
        if (frameBytes <= 0)
            return FMOD_ERR_FORMAT;
        Sound* made = make(exinfo->format, exinfo->numchannels, static_cast<float>(exinfo->defaultfrequency),
                           exinfo->length / static_cast<unsigned int>(frameBytes));
        if (made == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        if (exinfo->pcmreadcallback != nullptr)
        {
            const unsigned int total = made->m_LengthFrames * made->FrameBytes();
            // Counted in frames and then turned into bytes, with at least 4096 frames per call: a
            // decode buffer of 0 with 16-bit stereo gives 16384 bytes.
            const unsigned int chunk = std::max(exinfo->decodebuffersize, 4096u) * static_cast<unsigned int>(frameBytes);
            for (unsigned int at = 0; at < total; at += chunk)
            {
                // The callback runs inside createSound, before the caller has the sound or the
                // system lists it, and fills it from start to end. The last piece is cut to what
                // is left.
                const FMOD_RESULT result = exinfo->pcmreadcallback(made, made->m_Data + at, std::min(chunk, total - at));
                if (result != FMOD_OK)
                {
                    delete made;
                    return result;
                }
            }
        }
        return finish(made);
    }

    // The bytes: given in memory, or read whole through the file callbacks (stdio without them).
    std::vector<uint8_t> fileBytes;
    const uint8_t* bytes = nullptr;
    unsigned int size = 0;
    if ((mode & FMOD_OPENMEMORY) != 0)
    {
        if (name_or_data == nullptr || exinfo == nullptr || exinfo->length == 0)
            return FMOD_ERR_INVALID_PARAM;
        // The caller's memory is borrowed, not copied. It has to hold the stated length until this
        // call returns; the sound keeps its own decoded samples.
        bytes = reinterpret_cast<const uint8_t*>(name_or_data);
        size = exinfo->length;
    }
    else
    {
        if (name_or_data == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        // Each callback can be replaced for this one sound, falling back to the system's. Open,
        // read and close are all needed; if one is null, the name is opened through stdio instead.
        FMOD_FILE_OPENCALLBACK open = exinfo != nullptr && exinfo->useropen != nullptr ? exinfo->useropen : m.fileOpen;
        FMOD_FILE_READCALLBACK read = exinfo != nullptr && exinfo->userread != nullptr ? exinfo->userread : m.fileRead;
        FMOD_FILE_CLOSECALLBACK close = exinfo != nullptr && exinfo->userclose != nullptr ? exinfo->userclose : m.fileClose;
        if (open != nullptr && read != nullptr && close != nullptr)
        {
            unsigned int fileSize = 0;
            void* handle = nullptr;
            void* userData = nullptr;
            FMOD_RESULT result = open(name_or_data, 0, &fileSize, &handle, &userData);
            if (result != FMOD_OK)
                return result;
            // Checked before the buffer is sized, as the size comes from the callback. The file is
            // already open at this point, so it has to be closed on this way out.
            if (fileSize > kMaxSoundBytes)
            {
                close(handle, userData);
                return FMOD_ERR_MEMORY;
            }
            fileBytes.resize(fileSize);
            unsigned int got = 0;
            result = fileSize > 0 ? read(handle, fileBytes.data(), fileSize, &got, userData) : FMOD_OK;
            // Closed before the result of the read is looked at, so that a failed read does not
            // leave the handle open.
            close(handle, userData);
            if (result != FMOD_OK)
                return result;
        }
        else
        {
            FILE* file = std::fopen(name_or_data, "rb");
            if (file == nullptr)
                return FMOD_ERR_FILE_NOTFOUND;
            uint8_t buffer[65536];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && fileBytes.size() < kMaxSoundBytes)
                fileBytes.insert(fileBytes.end(), buffer, buffer + got);
            std::fclose(file);
        }
        bytes = fileBytes.data();
        size = static_cast<unsigned int>(fileBytes.size());
    }
    const unsigned int offset = exinfo != nullptr ? exinfo->fileoffset : 0;
    // An offset equal to the size is allowed and leaves no bytes; a larger one would make the
    // subtraction below wrap.
    if (offset > size)
        return FMOD_ERR_FILE_EOF;
    bytes += offset;
    size -= offset;
    // Inside a larger file (a bank in a resource file), the record's length ends the sound's data.
    if ((mode & FMOD_OPENMEMORY) == 0 && exinfo != nullptr && exinfo->length > 0 && exinfo->length < size)
        size = exinfo->length;

    // Copies whole frames into a new sound and drops an incomplete one at the end: 10 bytes of
    // 4-byte frames make 2 frames. Because of the copy, the file bytes can go when createSound
    // returns.
    auto fromPCM = [&](FMOD_SOUND_FORMAT format, int channels, float rate, const uint8_t* pcm, unsigned int pcmBytes,
                       Sound** out) -> FMOD_RESULT {
        const int frameBytes = BytesPerSample(format) * channels;
        if (frameBytes <= 0)
            return FMOD_ERR_FORMAT;
        Sound* made = make(format, channels, rate, pcmBytes / static_cast<unsigned int>(frameBytes));
        if (made == nullptr)
            return FMOD_ERR_FORMAT;
        if (made->m_LengthFrames > 0)
            std::memcpy(made->m_Data, pcm, static_cast<size_t>(made->m_LengthFrames) * made->FrameBytes());
        *out = made;
        return FMOD_OK;
    };

    if ((mode & FMOD_OPENRAW) != 0)
    {
        if (exinfo == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        Sound* made = nullptr;
        const FMOD_RESULT result = fromPCM(exinfo->format, exinfo->numchannels, static_cast<float>(exinfo->defaultfrequency),
                                           bytes, size, &made);
        return result != FMOD_OK ? result : finish(made);
    }

    // Registered codecs first, each on a fresh memory reader; the first that opens the data wins.
    // Sounds hold decoded PCM, so codecs are always asked for PCM. When none opens the data, the
    // refusal of a codec that knew the container (anything but "not my format") is the answer.
    FMOD_RESULT codecRefusal = FMOD_OK;
    for (const FMOD_CODEC_DESCRIPTION* codec : m.codecs)
    {
        // The codec keeps a pointer to this reader through its state, so opening, decoding and
        // closing must all happen within this pass of the loop.
        MemoryFile file{bytes, size, 0};
        FMOD_CODEC_STATE state{};
        state.filehandle = &file;
        state.filesize = size;
        state.fileread = &MemoryRead;
        state.fileseek = &MemorySeek;
        state.maxinputchannels = m.maxInputChannels;
        const FMOD_RESULT opened = codec->open(&state, mode & ~FMOD_CREATECOMPRESSEDSAMPLE, exinfo);
        if (opened != FMOD_OK)
        {
            // A codec is closed even after a failed open, which gives it the chance to free what
            // it had set up.
            if (codec->close != nullptr)
                codec->close(&state);
            // The first such refusal is kept; later ones do not replace it.
            if (codecRefusal == FMOD_OK && opened != FMOD_ERR_FORMAT)
                codecRefusal = opened;
            continue;
        }
        // Zero means one plain sound, decoded from wave format 0; a positive count means a
        // container with that many sub-sounds.
        const int count = std::max(state.numsubsounds, 0);
        auto decode = [&](int index, Sound** out) -> FMOD_RESULT {
            if (state.waveformat == nullptr)
                return FMOD_ERR_FORMAT;
            const FMOD_CODEC_WAVEFORMAT& wave = state.waveformat[index];
            // The stored length is checked, not trusted: no buffer is sized by it before the
            // codec has delivered the PCM it describes.
            const uint64_t stored =
                static_cast<uint64_t>(wave.lengthpcm) * static_cast<uint64_t>(BytesPerSample(wave.format) * std::max(wave.channels, 0));
            FAIL_IF_V(stored > kMaxSoundBytes, FMOD_ERR_FORMAT,
                      "Audio kit: sample %d ('%s') claims %u frames, more than a sound holds", index, wave.name,
                      wave.lengthpcm);
            // Made with no frames, so that format, channels and rate are checked without
            // allocating anything. It also makes sure that the frame size is not 0 for the
            // division in the error message below.
            Sound* made = make(wave.format, wave.channels, static_cast<float>(wave.frequency), 0);
            if (made == nullptr)
                return FMOD_ERR_FORMAT;
            if (codec->setposition != nullptr && codec->setposition(&state, index, 0, FMOD_TIMEUNIT_PCM) != FMOD_OK)
            {
                delete made;
                return FMOD_ERR_FORMAT;
            }
            const unsigned int total = static_cast<unsigned int>(stored);
            unsigned int capacity = 0;
            unsigned int at = 0;
            while (at < total)
            {
                if (at == capacity)
                {
                    // For 200000 bytes the buffer grows to 65536, 131072 and then 200000. The
                    // doubling cannot overflow, since the capacity is below a total of at most
                    // 2^30 whenever it grows.
                    const unsigned int grown = std::min(total, std::max(kFirstCodecReadBytes, capacity * 2));
                    uint8_t* data = static_cast<uint8_t*>(KitAlloc(grown, kKitMemorySample));
                    if (data == nullptr)
                    {
                        delete made;
                        return FMOD_ERR_MEMORY;
                    }
                    if (at > 0)
                        std::memcpy(data, made->m_Data, at);
                    KitFree(made->m_Data, kKitMemorySample);
                    made->m_Data = data;
                    capacity = grown;
                }
                unsigned int got = 0;
                const FMOD_RESULT result = codec->read(&state, made->m_Data + at, capacity - at, &got);
                // The count is clamped to the space offered, in case the codec reports more. It is
                // added before the result is tested, so a last read that delivers its bytes
                // together with an end-of-file result still counts.
                at += std::min(got, capacity - at);
                if (result != FMOD_OK || got == 0)
                    break;
            }
            // A sample that comes up short is refused whole instead of being padded with silence.
            if (at < total)
            {
                TEVRA_LOG_ERROR("Audio kit: sample %d ('%s') claims %u frames, but its data gives %u", index, wave.name,
                                wave.lengthpcm, at / made->FrameBytes());
                delete made;
                return FMOD_ERR_FORMAT;
            }
            made->m_LengthFrames = wave.lengthpcm;
            made->m_LoopEnd = wave.lengthpcm > 0 ? wave.lengthpcm - 1 : 0;
            if (wave.format == FMOD_SOUND_FORMAT_PCM8)
            {
                // Codecs give signed 8-bit samples; sounds keep them unsigned, as WAV files do.
                for (unsigned int i = 0; i < at; ++i)
                    made->m_Data[i] = static_cast<uint8_t>(made->m_Data[i] ^ 0x80u);
            }
            // The codec's loop is taken only when it is longer than one frame and ends inside the
            // sample; otherwise the whole sample stays the loop.
            if (wave.loopend > wave.loopstart && wave.loopend < made->m_LengthFrames)
            {
                made->m_LoopStart = wave.loopstart;
                made->m_LoopEnd = wave.loopend;
            }
            *out = made;
            return FMOD_OK;
        };
        FMOD_RESULT result = FMOD_OK;
        Sound* made = nullptr;
        if (count == 0)
            result = decode(0, &made);
        else
        {
            made = new Sound();
            made->m_System = this;
            made->m_Mode = kept;
            // The entries start out null, and the count is raised only after a sub-sound has
            // decoded.
            made->m_SubSounds = new Sound*[static_cast<size_t>(count)]();
            for (int i = 0; i < count && result == FMOD_OK; ++i)
            {
                result = decode(i, &made->m_SubSounds[i]);
                if (result == FMOD_OK)
                {
                    made->m_SubSounds[i]->m_Parent = made;
                    // Raised one by one, so that when sample 2 fails, deleting the container frees
                    // samples 0 and 1 and touches nothing else.
                    made->m_SubSoundCount = i + 1;
                }
            }
            if (result != FMOD_OK)
            {
                delete made;
                made = nullptr;
            }
        }
        // Closed only after the last decode, which still reads the codec's wave formats and data
        // through this state.
        if (codec->close != nullptr)
            codec->close(&state);
        // Once a codec has opened the data its result is final: a failed decode is returned and
        // neither the other codecs nor the WAV reader are tried.
        return result != FMOD_OK ? result : finish(made);
    }

    WavInfo wav;
    const FMOD_RESULT parsed = ParseWav(bytes, size, wav);
    // A codec's refusal does not stop the WAV reader from trying; it only takes the place of the
    // WAV reader's own error when that fails as well.
    if (parsed != FMOD_OK && codecRefusal != FMOD_OK)
        return codecRefusal;
    if (parsed != FMOD_OK)
        return parsed;
    Sound* made = nullptr;
    const FMOD_RESULT result = fromPCM(wav.format, wav.channels, static_cast<float>(wav.rate), wav.data, wav.bytes, &made);
    return result != FMOD_OK ? result : finish(made);
}

FMOD_RESULT System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                 Sound** sound)
{
    // A stream is read and decoded whole like any other sound; the flag stays in the sound's mode.
    return createSound(name_or_data, mode | FMOD_CREATESTREAM, exinfo, sound);
}
} // namespace FMOD
