#pragma once
// A batch of analytics events and its folder in the event archive. Each container is one
// folder named "<id>.<session key>" holding small text files: "s" the session header, "g" the
// group header, "p" the position of the next event to send, "c" the event count, "e" the
// events (one line each, "(s)|" and "(g)|" lines first, "(<flags>)" before flagged events) and
// "d", which marks a folder for deletion.
//
//   EventContainer container;
//   container.SetFolder(archiveFolder);
//   container.SetSessionHeader(header);
//   container.AddEvent(json, 0);
//   container.Save();
//
// Containers are touched only on the analytics worker thread.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/CoreString.h"

namespace TevraEngine::Analytics
{
struct ContainerEventList
{
    core::string sessionHeaderCopy;
    core::string groupHeaderCopy;
    std::vector<core::string> texts;
    std::vector<uint32_t> flags;
    uint64_t flaggedCount = 0; // events with flag bit 0

    void Append(const core::string& text, uint32_t eventFlags);
    void Clear();
    size_t Size() const { return texts.size(); }
};

class EventContainer
{
public:
    void SetFolder(const core::string& folder) { m_Folder = folder; }
    const core::string& GetFolder() const { return m_Folder; }
    void SetOwner(void* owner) { m_Owner = owner; }
    void* GetOwner() const { return m_Owner; }

    // Empties everything but the folder and the owner.
    void Reset();
    bool AddEvent(const core::string& text, uint32_t eventFlags);
    void SetSessionHeader(const core::string& text);
    void SetGroupHeader(const core::string& text);
    // The header set on the container, else the one read back from its events file.
    const core::string& GetSessionHeader() const;
    const core::string& GetGroupHeader() const;
    // The hexadecimal number after the name's first '.', 0 without one.
    uint32_t GetSessionKey() const;

    // Writes the container's folder; false when the folder cannot be created or neither the
    // headers nor any event were written.
    bool Save();
    // Fills the container from the archived folder `name`, reading its events file through the
    // caller's buffer; false when neither the events nor the session header could be read.
    bool Load(const core::string& name, char* buffer, size_t bufferSize);
    // Rewrites only the "p" file.
    void SavePosition();

    const core::string& GetName() const { return m_Name; }
    const ContainerEventList& GetEvents() const { return m_Events; }
    size_t GetEventCount() const { return m_Events.Size(); }
    uint64_t GetId() const { return m_Id; }
    uint32_t GetSeconds() const { return m_Seconds; }
    uint16_t GetCounter() const { return m_Counter; }
    uint64_t GetPosition() const { return m_Position; }
    void SetPosition(uint64_t position) { m_Position = position; }

    bool IsClaimed() const { return m_Claimed != 0; }
    void SetClaimed(bool claimed) { m_Claimed = claimed ? 1 : 0; }
    bool IsModified() const { return m_Modified != 0; }
    bool HeadersChanged() const { return m_HeadersChanged != 0; }
    bool IsHeld() const { return m_Held != 0; }
    void SetHeld(bool held) { m_Held = held ? 1 : 0; }

    // Gives the container its id from the analytics clock and the process-wide counter when it
    // has none.
    void AssignId();
    // Replaces the clock the ids are taken from (milliseconds since 1970); null restores the
    // analytics clock.
    static void SetIdClockForTests(uint64_t (*clock)());
    // Sets the process-wide counter that the next id takes.
    static void SetIdCounterForTests(uint16_t counter);

private:
    core::string m_Folder;
    core::string m_Name;
    void* m_Owner = nullptr;
    core::string m_GroupHeader;
    core::string m_SessionHeader;
    ContainerEventList m_Events;
    uint8_t m_Claimed = 0;
    uint8_t m_Modified = 0;
    uint8_t m_HeadersChanged = 0;
    uint8_t m_Held = 0;
    uint64_t m_Id = 0;
    uint32_t m_Seconds = 0;
    uint16_t m_Counter = 0;
    uint64_t m_Position = 0;
};

// The leading decimal id of a container name and its seconds (id / 100000) and counter
// (id mod 100000); a name without digits or with a leading '-' gives 0.
void SplitContainerId(const core::string& name, uint64_t& id, uint32_t& seconds, uint32_t& counter);
// The line rules of the events file, exposed for the archive's readers: complete lines are
// parsed into `events`, a trailing part without '\n' is kept in `carried`.
void SplitEventLines(const char* bytes, size_t size, core::string& carried, ContainerEventList& events);
void ParseEventLine(const core::string& line, ContainerEventList& events);
// Reads a whole events file through the buffer; false when it is missing, empty or short.
bool ReadEventFile(const core::string& path, char* buffer, size_t bufferSize, ContainerEventList& events);

bool HasDispatchedMarker(const core::string& archiveFolder, const core::string& name);
void WriteDispatchedMarker(const core::string& archiveFolder, const core::string& name);
// Marks the container and deletes its folder with its contents (a symbolic link is removed, never
// followed). False when the folder remains.
bool DeleteArchivedContainer(const core::string& archiveFolder, const core::string& name);
// The names of the archive's entries, oldest first by the number before their extension; of
// several names with the same number the first listed is kept.
std::vector<core::string> ListArchivedContainerNames(const core::string& archiveFolder);
// Whether a container of the given seconds has expired at `now` (both seconds since 1970); 0
// seconds or 0 expiry never expire.
bool IsContainerExpired(uint32_t seconds, uint32_t now, uint32_t expiry);
// The analytics clock in whole seconds.
uint32_t GetEpochSeconds();
} // namespace TevraEngine::Analytics
