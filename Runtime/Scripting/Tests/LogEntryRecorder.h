/*
 * Registers a static callback with the recorder's own address as user data, and removes that same
 * pair on destruction. The callback appends a copy of each entry under a mutex, and readers
 * receive copies of the list, so tests can inspect results while logging goes on.
 */
#pragma once
// Test helper: while alive, records every forwarded log entry with all its fields, and keeps
// the console quiet (a LogCapture holds the printed text).
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

class LogEntryRecorder
{
public:
    struct Entry
    {
        std::string message;
        std::string secondText;
        std::string strippedStackTrace;
        std::string stackTrace;
        std::string file;
        int32_t line;
        int32_t column;
        int32_t mode;
        int32_t instanceID;
    };

    LogEntryRecorder() { GlobalCallbacks::Get().logMessage.Register(&Record, this); }
    ~LogEntryRecorder() { GlobalCallbacks::Get().logMessage.Unregister(&Record, this); }
    // The callback is registered with this object's address; a copy would never receive entries,
    // yet would unregister on destruction.
    LogEntryRecorder(const LogEntryRecorder&) = delete;
    LogEntryRecorder& operator=(const LogEntryRecorder&) = delete;

    std::vector<Entry> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }
    // The entries whose mode has all these bits.
    std::vector<Entry> WithMode(int32_t mode) const
    {
        // Filters a snapshot, so the lock is not held here. An entry of mode 6 matches mask 2 but
        // not mask 3, since 6 & 3 is 2; mask 0 matches every entry.
        std::vector<Entry> found;
        for (const Entry& entry : Entries())
        {
            if ((entry.mode & mode) == mode)
                found.push_back(entry);
        }
        return found;
    }
    const LogCapture& Console() const { return m_Console; }

private:
    static void Record(void* userData, const LogEntryData& entry, LogType, bool)
    {
        LogEntryRecorder* self = static_cast<LogEntryRecorder*>(userData);
        // The mutex is not recursive, so nothing done under it may log back into this callback.
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        self->m_Entries.push_back({entry.message, entry.secondText, entry.strippedStackTrace, entry.stackTrace,
                                   entry.file, entry.line, entry.column, entry.mode, entry.instanceID});
    }

    // Members are built before the constructor body registers the callback and destroyed after the
    // destructor body unregisters it, so Record finds them alive.
    LogCapture m_Console;
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};
