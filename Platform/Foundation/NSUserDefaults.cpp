/*
 * Keeps typed settings in memory and mirrors one of its maps to a JSON file, writing the whole
 * file again on each change. The setters build a typed value and pass it through Store to
 * WriteLocked, which serializes the map and replaces the file atomically; loading runs the other
 * way, through ReadEntries, and moves a malformed file aside. Reads look through three maps and
 * then the environment's languages. One mutex guards the maps, the path and the dirty flag, and
 * the methods ending in Locked expect the caller to hold it.
 */
#include "Platform/Foundation/NSUserDefaults.h"
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Paired by index with kKinds, so both arrays must keep the same order and length. The names must
// also equal the keys Serialize writes, or ReadEntries would reject the store's own files.
const char* const kKindNames[] = {"bool", "integer", "float", "double", "string"};
const NSPropertyListValue::Kind kKinds[] = {NSPropertyListValue::kBool, NSPropertyListValue::kInteger,
                                            NSPropertyListValue::kFloat, NSPropertyListValue::kDouble,
                                            NSPropertyListValue::kString};

// JSON has no numbers for NaN and the infinities: they are stored as the strings "NaN",
// "Infinity" and "-Infinity" (the writer alone would leave the entry without a value, and the
// whole file unreadable).
void WriteReal(rapidjson::PrettyWriter<rapidjson::StringBuffer>& writer, double value)
{
    if (std::isnan(value))
        writer.String("NaN");
    else if (std::isinf(value))
        writer.String(value > 0 ? "Infinity" : "-Infinity");
    else
        writer.Double(value);
}

// The value of a stored float or double: a number, or one of the strings of WriteReal.
bool ReadReal(const NSPropertyListValue& value, double& real)
{
    // A whole number is accepted too, so an entry such as { "float": 1 } that was parsed as an
    // integer still loads as a real. Other kinds and other strings give false and leave real
    // unchanged.
    if (value.kind == NSPropertyListValue::kInteger)
        real = static_cast<double>(value.integer);
    else if (value.kind == NSPropertyListValue::kDouble)
        real = value.real;
    else if (value.kind == NSPropertyListValue::kString && value.string == "NaN")
        real = std::numeric_limits<double>::quiet_NaN();
    else if (value.kind == NSPropertyListValue::kString && value.string == "Infinity")
        real = std::numeric_limits<double>::infinity();
    else if (value.kind == NSPropertyListValue::kString && value.string == "-Infinity")
        real = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

// Turns the map into the text of the store file. The map is ordered by key, so equal stores give
// equal text whatever the order of the changes. Each value is wrapped in an object whose single
// key names its kind, which lets ReadEntries tell a float from a double or an integer.
std::string Serialize(const std::map<std::string, NSPropertyListValue>& values)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartObject();
    for (const auto& entry : values)
    {
        const NSPropertyListValue& value = entry.second;
        // The length is passed explicitly, so a key containing a zero byte is not cut short there.
        writer.Key(entry.first.data(), static_cast<rapidjson::SizeType>(entry.first.size()));
        writer.StartObject();
        switch (value.kind)
        {
            case NSPropertyListValue::kBool:
                writer.Key("bool");
                writer.Bool(value.integer != 0);
                break;
            case NSPropertyListValue::kInteger:
                writer.Key("integer");
                writer.Int64(value.integer);
                break;
            case NSPropertyListValue::kFloat:
                writer.Key("float");
                WriteReal(writer, value.real);
                break;
            case NSPropertyListValue::kDouble:
                writer.Key("double");
                WriteReal(writer, value.real);
                break;
            default:
                writer.Key("string");
                writer.String(value.string.data(), static_cast<rapidjson::SizeType>(value.string.size()));
                break;
        }
        writer.EndObject();
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// The entries of a store file; false with the reason when an entry is not one typed value.
bool ReadEntries(const NSPropertyListValue& document, std::map<std::string, NSPropertyListValue>& values,
                 std::string& error)
{
    // Entries are added to values as they pass, so after a failure the map may hold those before
    // the bad one; LoadLocked clears it for that reason.
    if (document.kind != NSPropertyListValue::kDictionary)
    {
        error = "the document is not an object of entries";
        return false;
    }
    for (const auto& entry : document.dictionary)
    {
        const NSPropertyListValue& typed = entry.second;
        if (typed.kind != NSPropertyListValue::kDictionary || typed.dictionary.size() != 1)
        {
            error = "the entry \"" + entry.first + "\" is not an object with one typed value";
            return false;
        }
        const std::string& kindName = typed.dictionary[0].first;
        NSPropertyListValue value = typed.dictionary[0].second;
        // Leaving the loop by break means the kind is known and the value fits it; a known kind
        // with an unfitting value returns at once. Only a name that matches nothing in kKindNames
        // reaches the check below with known still false.
        bool known = false;
        for (size_t i = 0; i < sizeof(kKindNames) / sizeof(kKindNames[0]); ++i)
        {
            if (kindName != kKindNames[i])
                continue;
            known = true;
            const NSPropertyListValue::Kind want = kKinds[i];
            if (want == NSPropertyListValue::kBool && value.kind == NSPropertyListValue::kBool)
                break;
            if (want == NSPropertyListValue::kInteger && value.kind == NSPropertyListValue::kInteger)
                break;
            double real = 0.0;
            if ((want == NSPropertyListValue::kFloat || want == NSPropertyListValue::kDouble) && ReadReal(value, real))
            {
                // The value is rebuilt in the wanted kind, because the parsed one may be an
                // integer or a string such as "NaN". For a float entry the number is also narrowed
                // to float precision here.
                value = want == NSPropertyListValue::kFloat ? NSPropertyListValue::Float(static_cast<float>(real))
                                                            : NSPropertyListValue::Double(real);
                break;
            }
            if (want == NSPropertyListValue::kString && value.kind == NSPropertyListValue::kString)
                break;
            error = "the entry \"" + entry.first + "\" does not hold a value of kind \"" + kindName + "\"";
            return false;
        }
        if (!known)
        {
            error = "the entry \"" + entry.first + "\" has the unknown kind \"" + kindName + "\"";
            return false;
        }
        values[entry.first] = value;
    }
    return true;
}

// Renames a bad store file aside under a name no other file has; the new name, or empty.
std::string SetAside(const std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string target = path + ".corrupt";
        if (attempt > 0)
            target += "-" + std::to_string(attempt);
        // RENAME_NOREPLACE makes the test for a free name and the rename one step, so an earlier
        // set-aside file is never overwritten. A taken name moves on to the next suffix, up to
        // "-99"; any other error would repeat for each name, so the loop stops.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno != EEXIST)
            break;
    }
    return std::string();
}

// The platform's languages in order of preference, as language codes ("pt-BR"), from LANGUAGE
// (a colon-separated list), else the first of LC_ALL, LC_MESSAGES and LANG that is set. The C
// and POSIX locales name no language.
NSPropertyListValue PreferredLanguages()
{
    std::string list;
    const char* language = getenv("LANGUAGE");
    if (language != nullptr && language[0] != '\0')
        list = language;
    else
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        {
            const char* value = getenv(name);
            if (value != nullptr && value[0] != '\0')
            {
                list = value;
                break;
            }
        }
    }
    NSPropertyListValue languages;
    languages.kind = NSPropertyListValue::kArray;
    size_t start = 0;
    // With "pt_BR.UTF-8:C:de" the passes yield "pt-BR", nothing for "C", and "de". The condition
    // includes start == size, where substr still returns an empty piece, so an empty list or a
    // trailing colon costs one pass that adds nothing.
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string code = list.substr(start, end - start);
        // Cuts the encoding and the modifier: "de_DE.UTF-8" and "de_DE@euro" both become "de_DE"
        // before the underscore is replaced.
        code = code.substr(0, code.find_first_of(".@"));
        for (char& c : code)
        {
            if (c == '_')
                c = '-';
        }
        if (!code.empty() && code != "C" && code != "POSIX")
            languages.array.push_back(NSPropertyListValue::String(code));
        start = end + 1;
    }
    return languages;
}

// Flushes the folder holding path, so that a changed directory entry survives a crash. The folder
// of "a.json" is ".", of "/a.json" is "/", and of "/x/a.json" is "/x".
bool FsyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}
} // namespace

namespace foundation
{
// Works from the leaf upwards: for "/a/b/c" with only "/a" present, the call for "/a/b/c" recurses
// to "/a/b", which finds "/a", and the folders are then made on the way back. Trailing slashes go
// first so that the last slash separates the parent from a real name. An existing path that is not
// a folder gives false.
bool CreateFolderRecursive(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return false;
    struct stat info;
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !CreateFolderRecursive(folder.substr(0, slash)))
        return false;
    // Another thread or process may create the folder between the stat above and this mkdir;
    // EEXIST therefore counts as success when a folder is now there.
    return mkdir(folder.c_str(), 0755) == 0 ||
           (errno == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

// The temporary file lies in the target's own folder because rename cannot cross file systems.
// Until the rename succeeds, path is untouched, and a failure after the temporary file was created
// removes it again.
bool WriteFileAtomically(const std::string& path, const std::string& text)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !CreateFolderRecursive(path.substr(0, slash)))
    {
        TEVRA_LOG_ERROR("Cannot write '%s': its folder cannot be created (%s)", path.c_str(), strerror(errno));
        return false;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        TEVRA_LOG_ERROR("Cannot write '%s': no temporary file beside it (%s)", path.c_str(), strerror(errno));
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size())
    {
        // write may take only part of the text, so the loop continues from done; an interrupted
        // call is repeated, and a result of zero counts as failure rather than looping forever.
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok)
            done += static_cast<size_t>(wrote);
    }
    // mkostemp creates the file readable by its owner only, hence the mode change. The data must
    // be flushed before the rename, or a crash could leave the final name on incomplete contents.
    ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // Kept before close, which may overwrite errno. The close stands first in the next expression
    // so that the descriptor is released after a failed write as well.
    const int savedErrno = errno;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0)
    {
        TEVRA_LOG_ERROR("Cannot write '%s' (%s)", path.c_str(), strerror(ok ? errno : savedErrno));
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk only with its folder.
    if (!FsyncFolderOf(path))
        TEVRA_LOG_WARNING("The folder of '%s' could not be flushed to the disk (%s)", path.c_str(), strerror(errno));
    // A failed folder flush only warns, since the new file is already in place under its name.
    return true;
}

// An identifier "com.example.game" gives "<Library>/Preferences/com.example.game.json". Without a
// library folder the result is empty, which the store takes as having no file.
std::string StandardUserDefaultsPath()
{
    const char* library = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    if (library == nullptr)
        return std::string();
    std::string identifier = NSBundle::mainBundle()->bundleIdentifier();
    // A name that could leave the Preferences folder is not used as one.
    if (identifier.empty() || identifier == "." || identifier == ".." || identifier.find('/') != std::string::npos)
        identifier = "TevraPlayer";
    return std::string(library) + "/Preferences/" + identifier + ".json";
}
} // namespace foundation

// A null path becomes an empty one: the store then works in memory and reads no file.
NSUserDefaults::NSUserDefaults(const char* path) : m_Path(path != nullptr ? path : "")
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
}

// The static is constructed once, even when several threads arrive together. It starts without a
// path, and standardUserDefaults gives it one.
NSUserDefaults* OpenStandardUserDefaults()
{
    static NSUserDefaults s_Standard(nullptr);
    return &s_Standard;
}

// The path is worked out anew on each call and compared with the open one, so a changed home
// folder or bundle takes effect at the next call. The returned pointer stays the same; only the
// contents are reloaded.
NSUserDefaults* NSUserDefaults::standardUserDefaults()
{
    NSUserDefaults* standard = OpenStandardUserDefaults();
    const std::string path = foundation::StandardUserDefaultsPath();
    std::lock_guard<std::mutex> lock(standard->m_Mutex);
    if (path != standard->m_Path)
        standard->ReopenLocked(path);
    return standard;
}

void NSUserDefaults::ReopenLocked(const std::string& path)
{
    // A change still waiting for its file goes to the old file first.
    if (m_Dirty)
        WriteLocked();
    // Changes only after the pending write, because WriteLocked writes to whatever m_Path names.
    m_Path = path;
    LoadLocked();
}

// Replaces the stored values with those of the file at m_Path. The registered defaults and launch
// arguments are left alone, so they outlast a switch to another file.
void NSUserDefaults::LoadLocked()
{
    m_Values.clear();
    m_Dirty = false;
    if (m_Path.empty())
        return;
    NSPropertyListValue document;
    std::string error;
    bool missing = false;
    if (NSPropertyListReadFile(m_Path.c_str(), document, error, &missing) && ReadEntries(document, m_Values, error))
        return;
    m_Values.clear();
    // A missing file is the normal state before the first write, so it is neither logged nor set
    // aside.
    if (missing)
        return;
    // Moving the bad file away keeps its contents from being replaced by the next write.
    const std::string aside = SetAside(m_Path);
    if (aside.empty())
        TEVRA_LOG_ERROR("The preferences file '%s' is unreadable: %s; it could not be set aside (%s), the "
                        "preferences start empty",
                        m_Path.c_str(), error.c_str(), strerror(errno));
    else
        TEVRA_LOG_ERROR("The preferences file '%s' is unreadable: %s; it was set aside as '%s' and the preferences "
                        "start empty",
                        m_Path.c_str(), error.c_str(), aside.c_str());
}

// Writes the whole map, so one success also stores earlier changes that had failed. A failed file
// write leaves m_Dirty set, which makes synchronize try again.
bool NSUserDefaults::WriteLocked()
{
    if (m_Path.empty())
    {
        TEVRA_LOG_ERROR("The preferences cannot be stored: there is no home folder");
        return false;
    }
    m_Dirty = !foundation::WriteFileAtomically(m_Path, Serialize(m_Values));
    return !m_Dirty;
}

// The path shared by the setters and the removal; a null value means remove. The map is changed
// before the write, so the new state is readable even when false is returned.
bool NSUserDefaults::Store(const char* key, const NSPropertyListValue* value)
{
    if (key == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Removing an absent key changes nothing and succeeds without touching the disk, unless an
    // earlier change is still unwritten; then the write is tried again.
    if (value != nullptr)
        m_Values[key] = *value;
    else if (m_Values.erase(key) == 0 && !m_Dirty)
        return true;
    return WriteLocked();
}

bool NSUserDefaults::setBool(bool value, const char* key)
{
    const NSPropertyListValue stored = NSPropertyListValue::Bool(value);
    return Store(key, &stored);
}

bool NSUserDefaults::setInteger(int64_t value, const char* key)
{
    const NSPropertyListValue stored = NSPropertyListValue::Integer(value);
    return Store(key, &stored);
}

bool NSUserDefaults::setFloat(float value, const char* key)
{
    const NSPropertyListValue stored = NSPropertyListValue::Float(value);
    return Store(key, &stored);
}

bool NSUserDefaults::setDouble(double value, const char* key)
{
    const NSPropertyListValue stored = NSPropertyListValue::Double(value);
    return Store(key, &stored);
}

bool NSUserDefaults::setObject(const std::string& value, const char* key)
{
    const NSPropertyListValue stored = NSPropertyListValue::String(value);
    return Store(key, &stored);
}

bool NSUserDefaults::removeObjectForKey(const char* key)
{
    return Store(key, nullptr);
}

bool NSUserDefaults::valueForKey(const char* key, NSPropertyListValue& out) const
{
    out = NSPropertyListValue();
    if (key == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The order of this list is the precedence: a launch argument hides a stored value, which
    // hides a registered default. Storing a key that also has an argument therefore does not
    // change what reads return.
    for (const std::map<std::string, NSPropertyListValue>* domain : {&m_Arguments, &m_Values, &m_Registered})
    {
        const auto found = domain->find(key);
        if (found != domain->end())
        {
            out = found->second;
            return true;
        }
    }
    // The global domain: what the platform knows of the user's settings.
    if (strcmp(key, "AppleLanguages") != 0)
        return false;
    out = PreferredLanguages();
    // When the environment names no language, the result is false and out is left as an empty
    // array.
    return !out.array.empty();
}

void NSUserDefaults::registerDefaults(const NSPropertyListValue& dictionary)
{
    if (dictionary.kind != NSPropertyListValue::kDictionary)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A key registered again takes the new default, while keys absent from this dictionary keep
    // theirs.
    for (const auto& entry : dictionary.dictionary)
        m_Registered[entry.first] = entry.second;
}

void NSUserDefaults::setArgumentValue(const NSPropertyListValue& value, const char* key)
{
    if (key == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Arguments[key] = value;
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // With nothing pending this returns true without writing.
    return !m_Dirty || WriteLocked();
}

// Returns a copy made under the lock, since ReopenLocked may change the path from another thread.
std::string NSUserDefaults::path() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Path;
}
