#pragma once
// The player's PNG frames (--shell-png FOLDER, --shell-png-frames LIST): the presented frames of
// the main display that the list picks are written as FOLDER/frame-000060.png (RGBA, opaque as the
// view's layer is, top row first, the view's pixel size). Frames count from 1. Encoding and writing run on a thread of
// their own, so the render thread only hands the pixels over.
//
//   ShellFrameList frames;
//   if (!ParseShellFrameList("60,120,200-210,300/100", frames)) ...   // usage, exit 2
//   ShellPngFrameWriter writer("out", frames);
//   SetPresentedFrameSink(&writer);
//   ...frames...
//   SetPresentedFrameSink(nullptr);
//   writer.Finish();                                                 // waits for the files
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Runtime/Threads/Thread.h"

// The frames picked when the list is not given.
constexpr const char kDefaultShellPngFrames[] = "60/60";

// Comma-separated items: "N" (that frame), "A-B" (A to B, A <= B) or "A/S" (A and every S-th
// after it); every number from 1 to 1000000000.
struct ShellFrameList
{
    struct Item
    {
        uint64_t first;
        uint64_t last; // UINT64_MAX for "A/S"
        uint64_t step;
    };
    std::vector<Item> items;
    bool Contains(uint64_t frame) const;
};
// False for an empty list, an empty item, a number out of range or anything else; frames is
// left empty then.
bool ParseShellFrameList(const char* text, ShellFrameList& frames);

// "FOLDER/frame-000060.png"; more digits for frames past 999999.
std::string ShellPngFramePath(const std::string& folder, uint64_t frame);

// Makes the folder (and its missing parents) when it is not there. False (with the reason in
// error) when it cannot be made or the path names something else.
bool PrepareShellPngFolder(const std::string& folder, std::string& error);

class ShellPngFrameWriter : public PresentedFrameSink
{
public:
    ShellPngFrameWriter(std::string folder, ShellFrameList frames);
    // Finishes first.
    ~ShellPngFrameWriter() override;
    ShellPngFrameWriter(const ShellPngFrameWriter&) = delete;
    ShellPngFrameWriter& operator=(const ShellPngFrameWriter&) = delete;

    bool WantsFrame(uint64_t frameNumber) const override;
    // Queues the frame for the writing thread (started on the first frame); with a few frames
    // already waiting to be encoded it waits for room. A frame of a wrong pixel count is refused
    // with a log line.
    void TakeFrame(uint64_t frameNumber, uint32_t width, uint32_t height, std::vector<uint8_t>&& pixels) override;

    // Writes what is queued and ends the writing thread; later frames are refused.
    void Finish();
    // Files written so far (tests and the run's summary).
    int GetFilesWritten() const;

private:
    struct Frame
    {
        uint64_t number;
        uint32_t width;
        uint32_t height;
        std::vector<uint8_t> pixels;
    };
    static void* WriteLoop(void* writer);
    static constexpr size_t kMaxQueuedFrames = 4;

    const std::string m_Folder;
    const ShellFrameList m_Frames;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Room;
    std::deque<Frame> m_Queue;
    bool m_Finishing = false;
    bool m_Finished = false;
    bool m_Started = false;
    int m_Written = 0;
    Thread m_Thread;
};
