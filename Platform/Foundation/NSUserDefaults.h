#pragma once
// The user-defaults store: a typed map from key to value (booleans, integers, floats, doubles,
// strings) kept in one JSON file, an argument domain of values the launch gives, and a
// registration domain of defaults; the last two are held in memory only.
//
// Every change is written through at once: the whole store goes to a temporary file beside the
// store's file, is flushed to the disk, and replaces the file by rename, so the file always
// holds either the old or the new store, also after a crash. A change that cannot be written is
// reported (false, and an error in the log); it stays in memory for this run and the next
// successful write (or synchronize) stores it.
//
// The file is an object of entries, each an object with one member naming the kind:
//   { "volume": { "float": 0.5 }, "name": { "string": "Ada" }, "level": { "integer": 3 } }
// A file that is not of this form (truncated, not JSON, entries of unknown kinds) is reported,
// renamed aside ("<file>.corrupt", then "<file>.corrupt-1" ...), and the store starts empty.
//
// All operations may be called from any thread.
#include <map>
#include <mutex>
#include <string>
#include "Platform/Foundation/NSPropertyList.h"

class NSUserDefaults
{
public:
    // The application's store: "<Library>/Preferences/<bundle identifier>.json". Opened on first
    // use; it follows a new home folder or bundle when those are set again.
    static NSUserDefaults* standardUserDefaults();

    // A store backed by the file at path (read now; written on the first change).
    explicit NSUserDefaults(const char* path);
    NSUserDefaults(const NSUserDefaults&) = delete;
    NSUserDefaults& operator=(const NSUserDefaults&) = delete;

    // Setters: true when the change is stored on disk.
    bool setBool(bool value, const char* key);
    bool setInteger(int64_t value, const char* key);
    bool setFloat(float value, const char* key);
    bool setDouble(double value, const char* key);
    bool setObject(const std::string& value, const char* key);
    bool removeObjectForKey(const char* key);

    // The launch's value for key, else the stored value, else the registered default, else the
    // global domain's value
    // ("AppleLanguages": the language codes of LANGUAGE, LC_ALL, LC_MESSAGES or LANG); false
    // when none exists.
    bool valueForKey(const char* key, NSPropertyListValue& out) const;
    // The registration domain: merged into the defaults held in memory, never written.
    void registerDefaults(const NSPropertyListValue& dictionary);
    // The argument domain: a value the application was launched with, which reads take before
    // the stored one for the length of the run; setters do not change it and it is never written.
    void setArgumentValue(const NSPropertyListValue& value, const char* key);
    // Writes a change that could not be written before; true when the file holds the store.
    bool synchronize();

    std::string path() const;

private:
    friend NSUserDefaults* OpenStandardUserDefaults();
    bool Store(const char* key, const NSPropertyListValue* value);
    bool WriteLocked();
    void LoadLocked();
    void ReopenLocked(const std::string& path);

    mutable std::mutex m_Mutex;
    std::string m_Path;
    std::map<std::string, NSPropertyListValue> m_Values;
    std::map<std::string, NSPropertyListValue> m_Registered;
    std::map<std::string, NSPropertyListValue> m_Arguments;
    bool m_Dirty = false;
};

namespace foundation
{
// The standard store's path for the current home folder and bundle; empty when there is no
// home folder.
std::string StandardUserDefaultsPath();
// Writes text to path atomically (temporary file beside it, fsync, rename, fsync of the
// folder), creating missing parent folders. False, with the reason logged, on any failure; the
// old file is then untouched.
bool WriteFileAtomically(const std::string& path, const std::string& text);
// Creates path and its missing parents (mode 0755); true when it exists as a folder.
bool CreateFolderRecursive(const std::string& path);
} // namespace foundation
