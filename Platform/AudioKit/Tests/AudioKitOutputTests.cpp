// The kit's outputs: the mixer thread mixing what the clock made due on each update, the WAV
// file it writes (its length and its bytes, the same every run), the automatic choice, and the
// test hooks that make outputs fail.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Threads/Thread.h"

using namespace audiokit_test;

namespace
{
// A clock that tests step by hand.
struct SteppedClock
{
    double seconds = 10.0; // any origin: the first reading after init is the start
    // The kit calls this with the pointer given to setClockSource, so a test moves time just by
    // writing `seconds`. Each test declares the clock before it creates the system, and the clock
    // is still alive when the system is released.
    static double Read(void* self) { return static_cast<SteppedClock*>(self)->seconds; }
};

// The process id in the name keeps two test processes running at once from writing the same file.
std::string AudioKitTempPath(const char* name)
{
    return std::string(::testing::TempDir()) + "/" + name + "-" + std::to_string(::getpid()) + ".wav";
}

// A file that can't be opened gives an empty vector, which the size assertion of the caller then
// catches.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads little-endian and checks no bounds: `at + 3` must lie inside the vector. The top byte is
// cast to unsigned first, because 0x80 or more shifted by 24 does not fit a signed int.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// A unit that notes the thread it processes on and the frames it saw.
struct UnitProbe
{
    // Both results are atomic because the mixer thread writes them while the test's thread reads
    // them.
    std::atomic<uint64_t> frames{0};
    std::atomic<bool> onCaller{false};
    Thread::ThreadID caller{};
};
// ProbeRead finds its probe through this pointer, so it must be set before the unit is created and
// stay set until the system is released.
UnitProbe* s_UnitProbe = nullptr;

FMOD_RESULT ProbeRead(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int)
{
    // `length` counts frames, not samples, so this sum compares directly with clock seconds times
    // 48000. The copy below multiplies by the channel count.
    s_UnitProbe->frames += length;
    if (Thread::EqualsCurrentThreadID(s_UnitProbe->caller))
        s_UnitProbe->onCaller = true;
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(inChannels); ++i)
        out[i] = in[i];
    return FMOD_OK;
}

// Plays a 440 Hz tone for `seconds` of stepped clock on the WAV output, in 60 Hz updates.
std::vector<uint8_t> RecordTone(const std::string& path, int updates)
{
    FMOD_SetAutomaticWavPath(path.c_str());
    SteppedClock clock;
    FMOD::System* system = nullptr;
    EXPECT_EQ(FMOD_OK, FMOD::System_Create(&system));
    system->setClockSource(&SteppedClock::Read, &clock);
    EXPECT_EQ(FMOD_OK, system->init(16, FMOD_INIT_NORMAL, nullptr));
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_UNKNOWN;
    system->getOutput(&output);
    EXPECT_EQ(FMOD_OUTPUTTYPE_WAVWRITER, output) << "the automatic output writes the file it was given";
    FMOD::Sound* sound = MakeMonoSound(*system, 48000, 48000, [](unsigned int i) { return SineSample(i); });
    // The loop end is inclusive, so 47999 covers all 48000 frames. The sound lasts one second and
    // holds 440 whole periods, so a longer recording runs on over the loop without a jump in the
    // wave.
    sound->setLoopPoints(0, FMOD_TIMEUNIT_PCM, 47999, FMOD_TIMEUNIT_PCM);
    FMOD::Channel* channel = nullptr;
    system->playSound(sound, nullptr, false, &channel);
    channel->setMode(FMOD_LOOP_NORMAL);
    for (int i = 1; i <= updates; ++i)
    {
        // Computed from `i` each time rather than added up, so rounding errors do not build up
        // over the updates.
        clock.seconds = 10.0 + i / 60.0;
        EXPECT_EQ(FMOD_OK, system->update());
        // One sixtieth of a second at 48000 Hz is 800 frames, so update 90 must stand at 72000.
        EXPECT_EQ(static_cast<uint64_t>(800 * i), system->getMixedFrames()) << "update " << i;
    }
    // The system is released before the file is read back, so the bytes are those of a finished
    // recording.
    system->release();
    // The path is process-wide. The case that expects the WAV output to fail for want of a file
    // depends on it being cleared here.
    FMOD_SetAutomaticWavPath(nullptr);
    return ReadAll(path);
}
} // namespace

TEST(AudioKitOutput, TheWavFileHoldsExactlyTheClockTimeAndTheSameBytesEveryRun)
{
    const std::string path = AudioKitTempPath("tone");
    const std::vector<uint8_t> first = RecordTone(path, 90);
    // 44 header bytes and 288000 data bytes make 288044. This must be an ASSERT, since the checks
    // below read at fixed offsets up to byte 43.
    ASSERT_EQ(44u + 90u * 800u * 4u, first.size()) << "1.5 s of 16-bit stereo at 48000 Hz";
    EXPECT_EQ(0, std::memcmp(first.data(), "RIFF", 4));
    // The RIFF size leaves out its own first 8 bytes: 288044 - 8 = 288036.
    EXPECT_EQ(first.size() - 8, U32At(first, 4));
    // The 16-bit fields at 22 (channels) and 34 (bits per sample) are the upper halves of the
    // words at 20 and 32. They are packed into one value here, the channels low and the bits high.
    EXPECT_EQ(2u | (16u << 16), U32At(first, 20) >> 16 | (U32At(first, 32) >> 16) << 16) << "stereo, 16 bits";
    EXPECT_EQ(48000u, U32At(first, 24));
    EXPECT_EQ(90u * 800u * 4u, U32At(first, 40));
    // The second run reuses the path, so it also shows that the file is replaced: appended data
    // would change its size.
    const std::vector<uint8_t> second = RecordTone(path, 90);
    EXPECT_TRUE(first == second) << "a stepped-clock run writes the same bytes";
    // The file reads back as a sound of the same length.
    ManualKit kit;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, kit.system->createSound(path.c_str(), FMOD_DEFAULT, nullptr, &sound));
    unsigned int frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(72000u, frames);
    std::remove(path.c_str());
}

TEST(AudioKitOutput, UnitsRunOnTheMixerThreadAndUpdateWaitsForTheDueFrames)
{
    UnitProbe probe;
    probe.caller = Thread::CurrentThreadID();
    s_UnitProbe = &probe;
    SteppedClock clock;
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->setClockSource(&SteppedClock::Read, &clock);
    ASSERT_EQ(FMOD_OK, system->init(16, FMOD_INIT_NORMAL, nullptr));
    FMOD_DSP_DESCRIPTION description{};
    description.read = &ProbeRead;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(FMOD_OK, system->createDSP(&description, &unit));
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    ASSERT_EQ(FMOD_OK, master->addDSP(unit, nullptr));
    // The repeated 0.5 checks that an update with no clock progress mixes nothing, and the last
    // step that 1.75 s, or 84000 frames, fall due in a single update.
    const double steps[] = {0.0, 0.5, 0.5, 1.25, 3.0};
    for (double step : steps)
    {
        clock.seconds = 10.0 + step;
        system->update();
        const uint64_t due = static_cast<uint64_t>(step * 48000.0);
        // The count is read right after update() with no wait of its own, so it matches only if
        // update() returns after the mixer thread is done.
        EXPECT_EQ(due, probe.frames.load()) << "after the update at " << step;
        EXPECT_EQ(due, DSPClock(*system)) << "the clock runs on the no-sound output";
    }
    EXPECT_FALSE(probe.onCaller.load()) << "units never run on the updating thread";
    EXPECT_EQ(FMOD_ERR_UNSUPPORTED, system->mixManual(nullptr, 16)) << "mixing by hand is the manual output's";
    system->release();
    // Cleared only after the release, since until then the mixer thread may still call ProbeRead.
    s_UnitProbe = nullptr;
}

TEST(AudioKitOutput, FailingOutputsAndMissingDriversAreReportedByTheirCalls)
{
    struct Case
    {
        FMOD_OUTPUTTYPE output;
        // A bit mask of outputs made to fail. Bit 0 stops the automatic choice but leaves the
        // no-sound output working, and bit 2 stops the no-sound output.
        unsigned int failing;
        FMOD_RESULT result;
    };
    const Case cases[] = {
        {FMOD_OUTPUTTYPE_AUTODETECT, 1u << 0, FMOD_ERR_OUTPUT_INIT},
        {FMOD_OUTPUTTYPE_NOSOUND, 1u << 0, FMOD_OK},
        {FMOD_OUTPUTTYPE_NOSOUND, 1u << 2, FMOD_ERR_OUTPUT_INIT},
        {FMOD_OUTPUTTYPE_WAVWRITER, 0, FMOD_ERR_OUTPUT_INIT}, // no file to write
    };
    for (const Case& c : cases)
    {
        FMOD_SetFailingOutputsForTests(c.failing);
        FMOD::System* system = nullptr;
        ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
        system->setOutput(c.output);
        EXPECT_EQ(c.result, system->init(8, FMOD_INIT_NORMAL, nullptr)) << "output " << c.output;
        system->release();
    }
    // The hooks are process-wide and outlive the system, so they are put back for later tests.
    FMOD_SetFailingOutputsForTests(0);
    FMOD_SetDriverCountForTests(0);
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    // Starts at -1 so that the 0 checked below can only have come from the call.
    int drivers = -1;
    system->getNumDrivers(&drivers);
    EXPECT_EQ(0, drivers);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, system->getDriverCaps(0, nullptr, nullptr, nullptr));
    // After -1 the same system answers for driver 0 again, without init, so the driver count is
    // looked up at each call and not fixed at creation.
    FMOD_SetDriverCountForTests(-1);
    int rate = 0;
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
    EXPECT_EQ(FMOD_OK, system->getDriverCaps(0, nullptr, &rate, &mode));
    EXPECT_EQ(48000, rate);
    EXPECT_EQ(FMOD_SPEAKERMODE_STEREO, mode);
    system->release();
}

TEST(AudioKitOutput, ErrorTextsAndSettingsRefusedAfterInit)
{
    EXPECT_STREQ("No errors.", FMOD_ErrorString(0));
    EXPECT_STREQ("File not found.", FMOD_ErrorString(23));
    EXPECT_STREQ("Operation could not be performed because specified sound/DSP connection is not ready.",
                 FMOD_ErrorString(54));
    EXPECT_STREQ("Unknown error.", FMOD_ErrorString(96));
    EXPECT_STREQ("Unknown error.", FMOD_ErrorString(-1));
    ManualKit kit;
    // ManualKit has already run init, so each of these calls comes too late, a second init
    // included.
    EXPECT_EQ(FMOD_ERR_INITIALIZED, kit.system->setSoftwareFormat(44100, FMOD_SOUND_FORMAT_PCM16, 0, 8, FMOD_DSP_RESAMPLER_LINEAR));
    EXPECT_EQ(FMOD_ERR_INITIALIZED, kit.system->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
    EXPECT_EQ(FMOD_ERR_INITIALIZED, kit.system->init(8, FMOD_INIT_NORMAL, nullptr));
}

TEST(AudioKitOutput, BadSoundDataIsRefusedWithoutReadingPastIt)
{
    ManualKit kit;
    struct Case
    {
        std::vector<uint8_t> bytes;
        FMOD_RESULT result;
        unsigned int frames = 0; // of a sound that opens
    };
    // The RIFF size stays 0 in each case built on this header. The padded case still opens, so the
    // reader does not rely on that field.
    std::vector<uint8_t> header = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    std::vector<uint8_t> hugeChunk = header;
    // The chunk claims 0x7fffffff bytes while the data ends right after its 8-byte header, so the
    // claimed length must be checked against what is left.
    hugeChunk.insert(hugeChunk.end(), {'f', 'm', 't', ' ', 0xff, 0xff, 0xff, 0x7f});
    std::vector<uint8_t> badFormat = header;
    // A complete 16-byte format chunk with tag 7, where the case that opens has 1. No data chunk
    // follows, so FMOD_ERR_FORMAT rather than FMOD_ERR_FILE_EOF shows that the format is judged
    // first.
    badFormat.insert(badFormat.end(), {'f', 'm', 't', ' ', 16, 0, 0, 0, 7, 0, 2, 0, 0x80, 0xbb, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0});
    // The fuzzer's 22 bytes (a mode byte, then this): a last chunk of one byte whose pad byte would
    // lie past the end.
    std::vector<uint8_t> oddLastChunk = header;
    // The chunk's byte is at offset 20 and the data ends at 21, but stepping over the pad leads to
    // 22. An unsigned "size minus position" would wrap there.
    oddLastChunk.insert(oddLastChunk.end(), {'L', 'I', 'S', 'T', 1, 0, 0, 0, 0x2a});
    ASSERT_EQ(21u, oddLastChunk.size());
    // An odd chunk with its pad byte between the format and the data: the data is found after it.
    std::vector<uint8_t> paddedChunk = header;
    paddedChunk.insert(paddedChunk.end(), {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x80, 0xbb, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0});
    // Three bytes and a pad put the data chunk at offset 48. Without skipping the pad, the next
    // chunk id would be read one byte early.
    paddedChunk.insert(paddedChunk.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3, 0});
    // 6 bytes of mono 16-bit samples are the 3 frames the case expects.
    paddedChunk.insert(paddedChunk.end(), {'d', 'a', 't', 'a', 6, 0, 0, 0, 1, 0, 2, 0, 3, 0});
    const Case cases[] = {
        {{'n', 'o', 'p', 'e'}, FMOD_ERR_FORMAT},
        {header, FMOD_ERR_FILE_EOF},
        {hugeChunk, FMOD_ERR_FILE_EOF},
        {badFormat, FMOD_ERR_FORMAT},
        {oddLastChunk, FMOD_ERR_FILE_EOF},
        {paddedChunk, FMOD_OK, 3},
    };
    for (const Case& c : cases)
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        // A bare pointer carries no size, so this length is the only bound the reader has.
        info.length = static_cast<unsigned int>(c.bytes.size());
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(c.result, kit.system->createSound(reinterpret_cast<const char*>(c.bytes.data()), FMOD_OPENMEMORY, &info, &sound));
        if (c.result != FMOD_OK)
        {
            EXPECT_EQ(nullptr, sound);
            continue;
        }
        ASSERT_NE(nullptr, sound);
        unsigned int frames = 0;
        sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(c.frames, frames);
        sound->release();
    }
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, kit.system->createSound("/nonexistent/sound.wav", FMOD_DEFAULT, nullptr, &sound));
}
