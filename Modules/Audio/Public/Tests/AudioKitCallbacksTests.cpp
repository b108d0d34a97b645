// What the engine hands the audio kit: its files (results by the kit's codes), its memory
// (16-byte aligned) and a roll-off of 1 at every distance.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include "Modules/Audio/Public/AudioKitCallbacks.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"

using AudioKitCallbacksTest = AudioManagerTest;

TEST_F(AudioKitCallbacksTest, FileCallbacksAnswerWithTheKitsCodes)
{
    const std::string path = std::string(::testing::TempDir()) + "/audio-callbacks-" + std::to_string(getpid()) + ".bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite("0123456789", 1, 10, file);
    std::fclose(file);

    void* handle = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, AudioKitFileOpen("/nonexistent/audio.bin", 0, &size, &handle, nullptr));
    EXPECT_EQ(nullptr, handle);
    ASSERT_EQ(FMOD_OK, AudioKitFileOpen(path.c_str(), 0, &size, &handle, nullptr));
    EXPECT_EQ(10u, size);
    char buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(FMOD_OK, AudioKitFileSeek(handle, 4, nullptr));
    EXPECT_EQ(FMOD_OK, AudioKitFileRead(handle, buffer, 3, &read, nullptr));
    EXPECT_EQ(3u, read);
    EXPECT_EQ(std::string("456"), std::string(buffer, 3));
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioKitFileRead(handle, buffer, 8, &read, nullptr)) << "fewer bytes than asked";
    EXPECT_EQ(3u, read) << "the count is still reported";
    EXPECT_EQ(FMOD_OK, AudioKitFileClose(handle, nullptr));
    struct NullHandleCase
    {
        const char* call;
        FMOD_RESULT result;
        FMOD_RESULT expected;
    };
    const NullHandleCase cases[] = {
        {"read", AudioKitFileRead(nullptr, buffer, 1, &read, nullptr), FMOD_ERR_INVALID_HANDLE},
        {"seek", AudioKitFileSeek(nullptr, 0, nullptr), FMOD_ERR_INVALID_HANDLE},
        {"close", AudioKitFileClose(nullptr, nullptr), FMOD_ERR_FILE_BAD},
    };
    for (const NullHandleCase& c : cases)
        EXPECT_EQ(c.expected, c.result) << c.call << " of a null handle";
    std::remove(path.c_str());
}

TEST_F(AudioKitCallbacksTest, MemoryIsAlignedAndRollOffIsOneEverywhere)
{
    for (FMOD_MEMORY_TYPE type : {1u, 2u, 3u, 4u, 99u})
    {
        void* block = AudioKitAlloc(100, type, "test");
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16) << "type " << type;
        block = AudioKitRealloc(block, 5000, type, "test");
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
        AudioKitFree(block, type, "test");
    }
    for (float distance : {0.0f, 1.0f, 50.0f, 1e6f})
        EXPECT_EQ(1.0f, AudioKitRolloff(nullptr, distance));
}
