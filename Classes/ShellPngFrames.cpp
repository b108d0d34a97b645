/*
 * Parses a list of frame numbers, prepares an output folder, and writes the picked frames as PNG
 * files on a separate thread. The presenting side asks WantsFrame, then hands the pixels to
 * TakeFrame, which puts them in a bounded queue that WriteLoop empties. One mutex guards the
 * queue, the state flags and the file count; m_Wake tells the writer of work or of the end, and
 * m_Room tells a waiting producer of a free slot. Finish lets the queue drain before it joins the
 * thread.
 */
#include "Classes/ShellPngFrames.h"
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include "Runtime/Graphics/ImageCodecs/PngEncoder.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const uint64_t kMaxFrameNumber = 1000000000;

// Decimal digits only, 1 to kMaxFrameNumber; advances text past them.
bool ParseFrameNumber(const char*& text, uint64_t& value)
{
    if (*text < '0' || *text > '9')
        return false;
    value = 0;
    while (*text >= '0' && *text <= '9')
    {
        value = value * 10 + uint64_t(*text - '0');
        // Checked after each digit, so value never exceeds ten times the limit plus 9 and cannot
        // overflow, however long the digit string.
        if (value > kMaxFrameNumber)
            return false;
        ++text;
    }
    // Zero is refused because frames count from 1 and because a zero step would divide by zero in
    // Contains.
    return value >= 1;
}

// Turns each form into one range with a step: "60" gives {60, 60, 1}, "200-210" gives {200, 210,
// 1} and "300/100" gives {300, UINT64_MAX, 100}.
bool ParseItem(const char*& text, ShellFrameList::Item& item)
{
    uint64_t first = 0;
    if (!ParseFrameNumber(text, first))
        return false;
    item = {first, first, 1};
    if (*text == '-')
    {
        ++text;
        uint64_t last = 0;
        if (!ParseFrameNumber(text, last) || last < first)
            return false;
        item.last = last;
    }
    else if (*text == '/')
    {
        ++text;
        uint64_t step = 0;
        if (!ParseFrameNumber(text, step))
            return false;
        item.last = UINT64_MAX;
        item.step = step;
    }
    // The comma is left for the caller to step over. Anything else here fails the item, such as
    // the second dash in "5-7-9".
    return *text == ',' || *text == '\0';
}
} // namespace

bool ShellFrameList::Contains(uint64_t frame) const
{
    for (const Item& item : items)
    {
        // The lower bound is tested first so the unsigned subtraction cannot wrap. With 300/100,
        // frame 500 matches (200 % 100 is 0) and frame 450 does not (the remainder is 50).
        if (frame >= item.first && frame <= item.last && (frame - item.first) % item.step == 0)
            return true;
    }
    return false;
}

bool ParseShellFrameList(const char* text, ShellFrameList& frames)
{
    frames.items.clear();
    if (text == nullptr || *text == '\0')
        return false;
    // Items gather in a local list, so a bad item late in the text leaves frames empty, not half
    // filled.
    std::vector<ShellFrameList::Item> items;
    for (;;)
    {
        ShellFrameList::Item item;
        if (!ParseItem(text, item))
            return false;
        items.push_back(item);
        if (*text == '\0')
            break;
        ++text; // the comma; an item must follow it
    }
    frames.items = std::move(items);
    return true;
}

std::string ShellPngFramePath(const std::string& folder, uint64_t frame)
{
    char name[48];
    snprintf(name, sizeof(name), "frame-%06" PRIu64 ".png", frame);
    return folder + "/" + name;
}

bool PrepareShellPngFolder(const std::string& folder, std::string& error)
{
    if (folder.empty())
    {
        error = "no folder named";
        return false;
    }
    // Each missing parent in turn, then the folder itself.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string part = slash == std::string::npos ? folder : folder.substr(0, slash);
        struct stat info;
        if (stat(part.c_str(), &info) == 0)
        {
            if (!S_ISDIR(info.st_mode))
            {
                error = "'" + part + "' is not a folder";
                return false;
            }
        }
        else if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
        {
            error = "cannot make '" + part + "': " + strerror(errno);
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0)
    {
        error = "'" + folder + "' cannot be written: " + strerror(errno);
        return false;
    }
    return true;
}

ShellPngFrameWriter::ShellPngFrameWriter(std::string folder, ShellFrameList frames)
    : m_Folder(std::move(folder)), m_Frames(std::move(frames))
{
    m_Thread.SetName("TevraPngFrames");
}

ShellPngFrameWriter::~ShellPngFrameWriter()
{
    // The thread uses this object's members, so it must have ended before they are destroyed.
    Finish();
}

bool ShellPngFrameWriter::WantsFrame(uint64_t frameNumber) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return !m_Finishing && m_Frames.Contains(frameNumber);
}

void ShellPngFrameWriter::TakeFrame(uint64_t frameNumber, uint32_t width, uint32_t height, std::vector<uint8_t>&& pixels)
{
    FAIL_IF(width == 0 || height == 0 || pixels.size() != size_t(width) * height * 4,
            "PNG frames: frame %" PRIu64 " of %u x %u pixels comes with %zu bytes", frameNumber, width, height,
            pixels.size());
    std::unique_lock<std::mutex> lock(m_Mutex);
    FAIL_IF(m_Finishing, "PNG frames: frame %" PRIu64 " comes after the writing has finished", frameNumber);
    if (!m_Started)
    {
        // The new thread blocks on m_Mutex until this call releases it. After a failed start
        // m_Started stays false, so the next frame tries again.
        if (!m_Thread.Run(&WriteLoop, this))
        {
            TEVRA_LOG_ERROR("PNG frames: the writing thread cannot start; frame %" PRIu64 " is not written",
                            frameNumber);
            return;
        }
        m_Started = true;
    }
    // A few frames may wait for the encoder; beyond that the presenting thread waits too, so
    // that asking for every frame of a long run does not hold them all in memory.
    m_Room.wait(lock, [this] { return m_Queue.size() < kMaxQueuedFrames; });
    m_Queue.push_back(Frame{frameNumber, width, height, std::move(pixels)});
    m_Wake.notify_one();
}

void ShellPngFrameWriter::Finish()
{
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Finished)
            return;
        m_Finishing = true;
        // No frame starts the thread once finishing is set.
        started = m_Started;
        m_Wake.notify_one();
    }
    // Joined without the mutex held, since WriteLoop needs it to drain the queue; holding it here
    // would deadlock.
    if (started)
        m_Thread.WaitForExit();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Finished = true;
}

int ShellPngFrameWriter::GetFilesWritten() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Written;
}

void* ShellPngFrameWriter::WriteLoop(void* user)
{
    ShellPngFrameWriter& writer = *static_cast<ShellPngFrameWriter*>(user);
    std::unique_lock<std::mutex> lock(writer.m_Mutex);
    for (;;)
    {
        writer.m_Wake.wait(lock, [&writer] { return writer.m_Finishing || !writer.m_Queue.empty(); });
        if (writer.m_Queue.empty())
            break; // finishing, and everything queued is written
        Frame frame = std::move(writer.m_Queue.front());
        writer.m_Queue.pop_front();
        // The slot is free before encoding begins, so up to four frames can wait while a fifth is
        // being written.
        writer.m_Room.notify_one();
        // Encoding runs unlocked so that the presenting thread can queue frames meanwhile; frame
        // was moved out and belongs to this thread alone.
        lock.unlock();
        const std::string path = ShellPngFramePath(writer.m_Folder, frame.number);
        // The view's layer is opaque: the screen shows the colour whatever alpha the frame holds
        // (a camera's default background has alpha 0), so the file does too.
        for (size_t i = 3; i < frame.pixels.size(); i += 4)
            frame.pixels[i] = 255;
        const bool written =
            WritePngFileRGBA32(path.c_str(), frame.pixels.data(), frame.width, frame.height, size_t(frame.width) * 4);
        lock.lock();
        // A failed write is left out of the count, and the loop goes on to the next frame.
        if (written)
            ++writer.m_Written;
    }
    return nullptr;
}
