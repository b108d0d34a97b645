#include "Modules/TevraAnalytics/EventContainer.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
constexpr uint32_t kEventContainerHashSeed = 0x8f37154b;
constexpr uint64_t kEventContainerIdScale = 100000;
// Flags 2 and 8: the second keeps the file out of the device's backups.
constexpr uint32_t kEventContainerFileFlags = 10;

std::atomic<uint16_t> s_EventContainerIdCounter{0};
uint64_t (*s_EventContainerIdClock)() = nullptr;

uint64_t EventContainerClockMs()
{
    return s_EventContainerIdClock != nullptr ? s_EventContainerIdClock() : TevraEngine::Analytics::GetTimestampMs();
}

// Creates the file when missing, marks it, and writes the content from offset 0 without
// truncating: every rewrite of a container file is at least as long as the one before.
bool EventContainerWriteFile(const core::string& folder, const char* fileName, const core::string& content)
{
    const core::string path = AppendPathName(folder, fileName);
    if (!CreateAsFile(path.c_str()))
        return false;
    SetFileFlags(path, kEventContainerFileFlags, kEventContainerFileFlags);
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileOpenReadWrite))
    {
        file.Close();
        return false;
    }
    uint64_t written = 0;
    const bool complete = content.empty() ||
                          (file.WriteAt(0, content.size(), content.data(), &written) && written == content.size());
    file.Close();
    return complete;
}

// One container file open for reading; closed with the reader.
class EventContainerFileReader
{
public:
    EventContainerFileReader() = default;
    ~EventContainerFileReader()
    {
        if (m_File != -1)
            close(m_File);
    }
    EventContainerFileReader(const EventContainerFileReader&) = delete;
    EventContainerFileReader& operator=(const EventContainerFileReader&) = delete;

    // Opens the file at path (a file of a container's folder) as a plain file only. Neither the
    // folder nor the file is followed when it is a symbolic link, as deletion never follows one;
    // nothing waits on a pipe or a device. A missing file refuses quietly, anything else that is
    // not a regular file with a log line.
    bool Open(const core::string& path)
    {
        const core::string folderPath = DeleteLastPathNameComponent(path);
        const core::string fileName = GetLastPathNameComponent(path);
        const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (folder == -1)
        {
            const int error = errno;
            struct stat status;
            FAIL_IF_V(lstat(folderPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode), false,
                      "Refusing the analytics container '%s': it is a symbolic link", folderPath.c_str());
            FAIL_IF_V(error != ENOENT, false,
                      "Refusing the analytics container '%s': it cannot be opened as a folder (%s)", folderPath.c_str(),
                      strerror(error));
            return false;
        }
        m_File = openat(folder, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        const int error = errno;
        close(folder);
        if (m_File == -1)
        {
            FAIL_IF_V(error == ELOOP, false, "Refusing the analytics file '%s': it is a symbolic link", path.c_str());
            return false;
        }
        struct stat status;
        FAIL_IF_V(fstat(m_File, &status) != 0 || !S_ISREG(status.st_mode), false,
                  "Refusing the analytics file '%s': it is not a regular file", path.c_str());
        m_Size = static_cast<uint64_t>(status.st_size);
        return true;
    }
    uint64_t Size() const { return m_Size; }
    // Up to size bytes at position; the count read, 0 at the end or on a failure.
    uint64_t ReadAt(uint64_t position, uint64_t size, char* buffer)
    {
        ssize_t got;
        do
            got = pread(m_File, buffer, static_cast<size_t>(size), static_cast<off_t>(position));
        while (got == -1 && errno == EINTR);
        return got > 0 ? static_cast<uint64_t>(got) : 0;
    }

private:
    int m_File = -1;
    uint64_t m_Size = 0;
};

// The whole file; false when it cannot be opened or read completely.
bool EventContainerReadFile(const core::string& path, core::string& content)
{
    content.clear();
    EventContainerFileReader file;
    if (!file.Open(path))
        return false;
    // The size of the file as it is on disk, read through to its end below.
    const uint64_t size = file.Size();
    content.resize(size);
    uint64_t position = 0;
    while (position < size)
    {
        const uint64_t got = file.ReadAt(position, size - position, content.data() + position);
        if (got == 0)
            break;
        position += got;
    }
    const bool complete = position == size;
    if (!complete)
        content.clear();
    return complete;
}

bool EventContainerIsLink(const core::string& path)
{
    FileEntry entry(ToAbsolutePath(path));
    return entry.GetHandler() != nullptr && entry.GetHandler()->IsSymLink(entry);
}
} // namespace

namespace TevraEngine::Analytics
{
void ContainerEventList::Append(const core::string& text, uint32_t eventFlags)
{
    texts.push_back(text);
    flags.push_back(eventFlags);
    if ((eventFlags & 1) != 0)
        ++flaggedCount;
}

void ContainerEventList::Clear()
{
    sessionHeaderCopy.clear();
    groupHeaderCopy.clear();
    texts.clear();
    flags.clear();
    flaggedCount = 0;
}

void EventContainer::Reset()
{
    m_Name.clear();
    m_SessionHeader.clear();
    m_GroupHeader.clear();
    m_Events.Clear();
    m_Id = 0;
    m_Seconds = 0;
    m_Counter = 0;
    m_Position = 0;
    m_Claimed = m_Modified = m_HeadersChanged = m_Held = 0;
}

void EventContainer::AssignId()
{
    if (m_Id != 0)
        return;
    m_Seconds = static_cast<uint32_t>(EventContainerClockMs() / 1000);
    m_Counter = s_EventContainerIdCounter.fetch_add(1, std::memory_order_relaxed);
    m_Id = static_cast<uint64_t>(m_Seconds) * kEventContainerIdScale + m_Counter;
}

void EventContainer::SetIdClockForTests(uint64_t (*clock)())
{
    s_EventContainerIdClock = clock;
}

void EventContainer::SetIdCounterForTests(uint16_t counter)
{
    s_EventContainerIdCounter.store(counter, std::memory_order_relaxed);
}

bool EventContainer::AddEvent(const core::string& text, uint32_t eventFlags)
{
    m_Events.Append(text, eventFlags);
    AssignId();
    m_Modified = 1;
    return true;
}

void EventContainer::SetSessionHeader(const core::string& text)
{
    m_SessionHeader = text;
    m_Events.sessionHeaderCopy = text;
    m_HeadersChanged = 1;
}

void EventContainer::SetGroupHeader(const core::string& text)
{
    m_GroupHeader = text;
    m_Events.groupHeaderCopy = text;
    m_HeadersChanged = 1;
}

const core::string& EventContainer::GetSessionHeader() const
{
    return m_SessionHeader.empty() ? m_Events.sessionHeaderCopy : m_SessionHeader;
}

const core::string& EventContainer::GetGroupHeader() const
{
    return m_GroupHeader.empty() ? m_Events.groupHeaderCopy : m_GroupHeader;
}

uint32_t EventContainer::GetSessionKey() const
{
    const size_t dot = m_Name.find('.');
    if (dot == core::string::npos)
        return 0;
    return static_cast<uint32_t>(strtoul(m_Name.c_str() + dot + 1, nullptr, 16));
}

bool EventContainer::Save()
{
    if (m_Name.empty())
    {
        AssignId();
        const core::string& header = GetSessionHeader();
        const uint32_t hash = XXH32(header.data(), header.size(), kEventContainerHashSeed);
        m_Name = FormatString("%llu.%08x", static_cast<unsigned long long>(m_Id), hash);
    }
    const core::string path = AppendPathName(m_Folder, m_Name);
    if (!CreateDirectory(path.c_str(), false))
        return false;
    bool headerResult = true;
    if (m_HeadersChanged != 0)
    {
        headerResult = EventContainerWriteFile(path, "s", m_SessionHeader);
        if (!m_GroupHeader.empty())
            EventContainerWriteFile(path, "g", m_GroupHeader);
    }
    if (m_Position != 0)
        EventContainerWriteFile(path, "p", FormatString("%llu", static_cast<unsigned long long>(m_Position)));
    EventContainerWriteFile(path, "c", FormatString("%zu", m_Events.Size()));

    core::string lines;
    if (!m_Events.sessionHeaderCopy.empty())
        lines += "(s)|" + m_Events.sessionHeaderCopy + "\n";
    if (!m_Events.groupHeaderCopy.empty())
        lines += "(g)|" + m_Events.groupHeaderCopy + "\n";
    for (size_t i = 0; i < m_Events.Size(); ++i)
    {
        if (m_Events.flags[i] != 0)
            lines += FormatString("(%u)", m_Events.flags[i]);
        lines += m_Events.texts[i];
        lines += '\n';
    }
    const bool eventsResult = EventContainerWriteFile(path, "e", lines) && m_Events.Size() != 0;
    if (!headerResult && !eventsResult)
        return false;
    m_Modified = 0;
    m_HeadersChanged = 0;
    return true;
}

bool EventContainer::Load(const core::string& name, char* buffer, size_t bufferSize)
{
    uint64_t id = 0;
    uint32_t seconds = 0;
    uint32_t counter = 0;
    SplitContainerId(name, id, seconds, counter);
    m_Id = id;
    m_Seconds = seconds;
    m_Counter = static_cast<uint16_t>(counter);
    m_Name = name;
    const core::string path = AppendPathName(m_Folder, name);
    const bool eventsResult = ReadEventFile(AppendPathName(path, "e"), buffer, bufferSize, m_Events);
    const bool sessionResult = EventContainerReadFile(AppendPathName(path, "s"), m_SessionHeader) &&
                               !m_SessionHeader.empty();
    EventContainerReadFile(AppendPathName(path, "g"), m_GroupHeader);
    core::string position;
    EventContainerReadFile(AppendPathName(path, "p"), position);
    m_Position = StringToUInt64(position);
    const bool result = eventsResult || sessionResult;
    if (result)
    {
        m_Modified = 0;
        m_HeadersChanged = 0;
    }
    return result;
}

void EventContainer::SavePosition()
{
    EventContainerWriteFile(AppendPathName(m_Folder, m_Name), "p",
                            FormatString("%llu", static_cast<unsigned long long>(m_Position)));
}

void SplitContainerId(const core::string& name, uint64_t& id, uint32_t& seconds, uint32_t& counter)
{
    id = StringToUInt64(name);
    seconds = static_cast<uint32_t>(id / kEventContainerIdScale);
    counter = static_cast<uint32_t>(id % kEventContainerIdScale);
}

void ParseEventLine(const core::string& line, ContainerEventList& events)
{
    if (line.empty())
        return;
    if (BeginsWith(line.c_str(), "(s)|"))
    {
        events.sessionHeaderCopy = line.substr(4);
        return;
    }
    if (BeginsWith(line.c_str(), "(g)|"))
    {
        events.groupHeaderCopy = line.substr(4);
        return;
    }
    if (line[0] == '(')
    {
        const size_t close = line.find(')');
        size_t at = 1;
        while (at < close && (line[at] == ' ' || (line[at] >= '\t' && line[at] <= '\r')))
            ++at;
        const size_t digitsStart = at;
        uint64_t value = 0;
        while (at < close && line[at] >= '0' && line[at] <= '9')
        {
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(line[at] - '0'), UINT32_MAX);
            ++at;
        }
        if (close != core::string::npos && at > digitsStart)
        {
            events.Append(line.substr(close + 1), static_cast<uint32_t>(value));
            return;
        }
    }
    events.Append(line, 0);
}

void SplitEventLines(const char* bytes, size_t size, core::string& carried, ContainerEventList& events)
{
    size_t start = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != '\n')
            continue;
        carried.append(bytes + start, i - start);
        ParseEventLine(carried, events);
        carried.clear();
        start = i + 1;
    }
    carried.append(bytes + start, size - start);
}

bool ReadEventFile(const core::string& path, char* buffer, size_t bufferSize, ContainerEventList& events)
{
    if (buffer == nullptr || bufferSize == 0)
        return false;
    events.Clear();
    EventContainerFileReader file;
    if (!file.Open(path))
        return false;
    uint64_t remaining = file.Size();
    bool complete = remaining != 0;
    core::string carried;
    uint64_t position = 0;
    while (complete && remaining != 0)
    {
        const uint64_t want = std::min<uint64_t>(remaining, bufferSize);
        const uint64_t got = file.ReadAt(position, want, buffer);
        if (got == 0)
        {
            complete = false;
            break;
        }
        SplitEventLines(buffer, static_cast<size_t>(got), carried, events);
        remaining -= std::min(got, remaining);
        position += got;
    }
    return complete;
}

bool HasDispatchedMarker(const core::string& archiveFolder, const core::string& name)
{
    return IsFileOrDirectoryCreated(AppendPathName(AppendPathName(archiveFolder, name), "d"));
}

void WriteDispatchedMarker(const core::string& archiveFolder, const core::string& name)
{
    EventContainerWriteFile(AppendPathName(archiveFolder, name), "d", core::string());
}

bool DeleteArchivedContainer(const core::string& archiveFolder, const core::string& name)
{
    FAIL_IF_V(name.empty() || name == "." || name == ".." || name.find('/') != core::string::npos, false,
              "Refusing to delete the analytics container '%s'", name.c_str());
    const core::string path = AppendPathName(archiveFolder, name);
    // A link is removed itself: nothing is written or deleted where it points.
    if (IsDirectoryCreated(path) && !EventContainerIsLink(path))
        WriteDispatchedMarker(archiveFolder, name);
    DeleteFileOrDirectory(path.c_str(), true);
    return !IsFileOrDirectoryCreated(path);
}

std::vector<core::string> ListArchivedContainerNames(const core::string& archiveFolder)
{
    std::set<core::string> entries;
    std::vector<core::string> names;
    if (!GetFolderContents(archiveFolder, entries, kFolderContentsFullPaths))
        return names;
    std::vector<std::pair<uint64_t, core::string>> numbered;
    for (const core::string& entry : entries)
    {
        core::string name = GetLastPathNameComponent(entry);
        const size_t dot = name.rfind('.');
        const uint64_t number = StringToUInt64(dot == core::string::npos ? name : name.substr(0, dot));
        numbered.emplace_back(number, std::move(name));
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < numbered.size(); ++i)
        if (i == 0 || numbered[i].first != numbered[i - 1].first)
            names.push_back(numbered[i].second);
    return names;
}

bool IsContainerExpired(uint32_t seconds, uint32_t now, uint32_t expiry)
{
    return seconds >= 1 && seconds <= now && expiry >= 1 && now - seconds >= expiry;
}

uint32_t GetEpochSeconds()
{
    return static_cast<uint32_t>(EventContainerClockMs() / 1000);
}
} // namespace TevraEngine::Analytics
