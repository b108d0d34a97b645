/*
 * Parses boot text and process arguments into a linked list of keys, each owning a linked list of
 * values, with a hash index beside the list for lookups. The loading calls end in the same
 * sequence: the old content is cleared, text is parsed if there is any, and arguments are applied
 * last so that an option replaces what the text gave the same key. File loading reads and checks
 * the whole file before that sequence starts, so a failed load never reaches the clearing step.
 * Text is copied into the entries, which lets the file buffer be released straight after parsing.
 * The functions at the end forward to one process-wide instance.
 */
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Entries are single malloc blocks with their text stored inline behind the fields: the boot
// options are read before the memory manager exists, and they outlive it (cleared at exit).
struct BootConfigData::ValueEntry
{
    ValueEntry* next;
    char* value;
};

// Every key sits in the insertion-order list, which owns it, and in the index, which only points
// at it. Keys are never removed one by one, only by Clear, so the index needs no markers for
// deleted slots.
struct BootConfigData::KeyEntry
{
    KeyEntry* next;
    ValueEntry* values;
    // Makes appending constant time; null exactly when values is null, so the two must change
    // together.
    ValueEntry* lastValue;
    // Kept so that growing the index need not hash again, and so that a search can reject most
    // other keys without comparing text.
    size_t hash;
    char* key;
};

namespace
{
// A content buffer smaller than this lives on the stack; larger ones are temporary allocations.
const size_t kStackBufferSize = 2000;
// Longest formatted path accepted; longer paths are refused rather than cut.
const size_t kMaxPathLength = PATH_MAX;
// A boot config is a few lines; anything near this size is not one.
const long kMaxFileSize = 16 * 1024 * 1024;

// Over the whole length of both; never reads past the stored key's terminator.
bool KeyEquals(const char* stored, const char* key, size_t keyLength)
{
    for (size_t i = 0; i < keyLength; ++i)
    {
        if (stored[i] == '\0' || ToLowerAscii(stored[i]) != ToLowerAscii(key[i]))
            return false;
    }
    // Without this test a search for "log" would accept a stored "logfile".
    return stored[keyLength] == '\0';
}

// Folds ASCII case like KeyEquals, so keys that compare equal hash alike (FNV-1a).
size_t HashKey(const char* key, size_t keyLength)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < keyLength; ++i)
    {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would alter the upper bits of the hash.
        hash ^= static_cast<unsigned char>(ToLowerAscii(key[i]));
        hash *= 1099511628211ull;
    }
    // The index uses only the low bits of the hash, so the high bits are mixed down into them.
    return static_cast<size_t>(hash ^ (hash >> 29));
}

// Must be a power of two: slots are chosen with "hash & (capacity - 1)", and doubling keeps that
// property.
const size_t kInitialIndexCapacity = 16;

// Spelled out rather than taken from the C library, so the result does not depend on the locale
// and bytes above 127 are simply not whitespace.
inline bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The end of the text (NUL) or whitespace other than space and tab.
inline bool IsLineEnd(char c)
{
    return c == '\0' || (IsWhitespace(c) && c != ' ' && c != '\t');
}

inline bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// "-name" is an option when the character after the dash is neither the end nor a digit;
// negative numbers and a lone dash are values.
inline bool IsOptionArgument(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9');
}
} // namespace

BootConfigData::~BootConfigData()
{
    Clear();
}

// Frees through the key list and leaves the object as if newly constructed, so it can be filled
// again or cleared twice. Text pointers obtained from GetValue or GetKeyAt are dead afterwards.
void BootConfigData::Clear()
{
    KeyEntry* key = m_Head;
    while (key != nullptr)
    {
        ValueEntry* value = key->values;
        while (value != nullptr)
        {
            ValueEntry* nextValue = value->next;
            free(value);
            value = nextValue;
        }
        KeyEntry* nextKey = key->next;
        free(key);
        key = nextKey;
    }
    m_Head = nullptr;
    m_Tail = nullptr;
    free(m_Index);
    m_Index = nullptr;
    m_IndexCapacity = 0;
    m_KeyCount = 0;
}

// Linear probing from the key's home slot, wrapping at the end: with 16 slots, a key whose slot 15
// is taken continues at slot 0. The loop has no other bound than meeting an empty slot, which the
// half-full limit in FindOrCreateKey guarantees.
BootConfigData::KeyEntry* BootConfigData::FindKey(const char* key, size_t keyLength) const
{
    if (m_Index == nullptr)
        return nullptr;
    const size_t hash = HashKey(key, keyLength);
    const size_t mask = m_IndexCapacity - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        KeyEntry* entry = m_Index[slot];
        if (entry == nullptr)
            return nullptr;
        if (entry->hash == hash && KeyEquals(entry->key, key, keyLength))
            return entry;
    }
}

// Builds the larger index completely before releasing the old one, so running out of memory leaves
// the current index usable. The entries themselves do not move; only the pointers are placed
// again.
bool BootConfigData::GrowIndex()
{
    const size_t capacity = m_IndexCapacity == 0 ? kInitialIndexCapacity : m_IndexCapacity * 2;
    KeyEntry** index = static_cast<KeyEntry**>(calloc(capacity, sizeof(KeyEntry*)));
    FAIL_IF_V(index == nullptr, false, "Out of memory indexing %zu boot option keys", m_KeyCount);
    for (KeyEntry* entry = m_Head; entry != nullptr; entry = entry->next)
    {
        size_t slot = entry->hash & (capacity - 1);
        // No comparison of keys is needed here, since the list holds each key once.
        while (index[slot] != nullptr)
            slot = (slot + 1) & (capacity - 1);
        index[slot] = entry;
    }
    free(m_Index);
    m_Index = index;
    m_IndexCapacity = capacity;
    return true;
}

// Returns null only when the key is too long or memory runs out; in both cases the existing keys
// stay as they were. The index grows before the entry is allocated and linked, so m_Index is
// non-null and has a free slot by the time the entry is placed. With 16 slots, the eighth key
// still fits (8 * 2 = 16) and the ninth (18) doubles the index to 32.
BootConfigData::KeyEntry* BootConfigData::FindOrCreateKey(const char* key, size_t keyLength)
{
    if (KeyEntry* existing = FindKey(key, keyLength))
        return existing;
    FAIL_IF_V(keyLength > SIZE_MAX - sizeof(KeyEntry) - 1, nullptr, "Boot option key too long (%zu bytes)", keyLength);
    // At most half full, so that every search meets an empty slot soon.
    if ((m_KeyCount + 1) * 2 > m_IndexCapacity && !GrowIndex())
        return nullptr;
    KeyEntry* entry = static_cast<KeyEntry*>(malloc(sizeof(KeyEntry) + keyLength + 1));
    FAIL_IF_V(entry == nullptr, nullptr, "Out of memory storing a boot option key (%zu bytes)", keyLength);
    entry->next = nullptr;
    entry->values = nullptr;
    entry->lastValue = nullptr;
    entry->hash = HashKey(key, keyLength);
    // The text starts right behind the struct in the same block, so freeing the entry frees its
    // key too. The pointer must never be freed by itself.
    entry->key = reinterpret_cast<char*>(entry + 1);
    if (keyLength > 0)
        memcpy(entry->key, key, keyLength);
    entry->key[keyLength] = '\0';
    if (m_Tail != nullptr)
        m_Tail->next = entry;
    else
        m_Head = entry;
    m_Tail = entry;
    // Computed after any growth, because the home slot depends on the capacity.
    size_t slot = entry->hash & (m_IndexCapacity - 1);
    while (m_Index[slot] != nullptr)
        slot = (slot + 1) & (m_IndexCapacity - 1);
    m_Index[slot] = entry;
    ++m_KeyCount;
    return entry;
}

// On failure the value is logged and dropped while the key and its earlier values remain.
void BootConfigData::AppendValue(KeyEntry* entry, const char* value, size_t valueLength)
{
    FAIL_IF(valueLength > SIZE_MAX - sizeof(ValueEntry) - 1, "Boot option value too long (%zu bytes)", valueLength);
    ValueEntry* valueEntry = static_cast<ValueEntry*>(malloc(sizeof(ValueEntry) + valueLength + 1));
    FAIL_IF(valueEntry == nullptr, "Out of memory storing a boot option value (%zu bytes)", valueLength);
    valueEntry->next = nullptr;
    valueEntry->value = reinterpret_cast<char*>(valueEntry + 1);
    if (valueLength > 0)
        memcpy(valueEntry->value, value, valueLength);
    valueEntry->value[valueLength] = '\0';
    if (entry->lastValue != nullptr)
        entry->lastValue->next = valueEntry;
    else
        entry->values = valueEntry;
    entry->lastValue = valueEntry;
}

// The key itself stays in the list and the index, so HasKey still finds it. Values handed out
// earlier by GetValue for this key become invalid.
void BootConfigData::RemoveValues(KeyEntry* entry)
{
    ValueEntry* old = entry->values;
    entry->values = nullptr;
    entry->lastValue = nullptr;
    while (old != nullptr)
    {
        ValueEntry* next = old->next;
        free(old);
        old = next;
    }
}

void BootConfigData::Append(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrCreateKey(key, keyLength);
    // A null value still leaves the key created, which is how a key without values is recorded.
    if (entry == nullptr || value == nullptr)
        return;
    AppendValue(entry, value, valueLength);
}

void BootConfigData::Append(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    Append(key, strlen(key), value, value != nullptr ? strlen(value) : 0);
}

void BootConfigData::Set(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrCreateKey(key, keyLength);
    if (entry == nullptr)
        return;
    RemoveValues(entry);
    if (value != nullptr)
        AppendValue(entry, value, valueLength);
}

void BootConfigData::Set(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    Set(key, strlen(key), value, value != nullptr ? strlen(value) : 0);
}

bool BootConfigData::HasKey(const char* key) const
{
    return key != nullptr && FindKey(key, strlen(key)) != nullptr;
}

// Null does not tell an absent key from one without values; HasKey or GetValueCount does. The cost
// is one lookup plus a walk of index steps.
const char* BootConfigData::GetValue(const char* key, size_t index) const
{
    if (key == nullptr)
        return nullptr;
    const KeyEntry* entry = FindKey(key, strlen(key));
    if (entry == nullptr)
        return nullptr;
    const ValueEntry* value = entry->values;
    for (size_t i = 0; value != nullptr && i < index; ++i)
        value = value->next;
    return value != nullptr ? value->value : nullptr;
}

size_t BootConfigData::GetValueCount(const char* key) const
{
    if (key == nullptr)
        return 0;
    const KeyEntry* entry = FindKey(key, strlen(key));
    size_t count = 0;
    for (const ValueEntry* value = entry != nullptr ? entry->values : nullptr; value != nullptr; value = value->next)
        ++count;
    return count;
}

size_t BootConfigData::GetKeyCount() const
{
    return m_KeyCount;
}

const char* BootConfigData::GetKeyAt(size_t index) const
{
    const KeyEntry* entry = m_Head;
    for (size_t i = 0; entry != nullptr && i < index; ++i)
        entry = entry->next;
    return entry != nullptr ? entry->key : nullptr;
}

// Takes one key and one value per round, trimming spaces and tabs around both. "a = 1", then "b",
// then "2" on separate lines gives a the value "1" and b the value "2". A key that occurs again
// gains a further value instead of replacing the first.
void BootConfigData::ParseText(const char* text)
{
    if (text == nullptr)
        return;
    const char* p = text;
    for (;;)
    {
        // Skips blank lines and indentation, and also the '\n' left over when a value ended at the
        // '\r' of a "\r\n" pair.
        while (*p != '\0' && IsWhitespace(*p))
            ++p;
        if (*p == '\0')
            return;

        const char* key = p;
        while (*p != '=' && !IsLineEnd(*p))
            ++p;
        const char* keyEnd = p;
        while (keyEnd > key && IsSpaceOrTab(keyEnd[-1]))
            --keyEnd;
        // The text ended before any '=' or line break, so there is no value to read, and stepping
        // forward would pass the terminator.
        if (*p == '\0')
        {
            if (keyEnd > key)
                Append(key, static_cast<size_t>(keyEnd - key), nullptr, 0);
            return;
        }

        ++p; // '=' or the line end; a key alone on its line takes the next line as its value
        while (IsSpaceOrTab(*p))
            ++p;
        const char* value = p;
        // Only a line end stops the value, so "a=b=c" gives a the value "b=c".
        while (!IsLineEnd(*p))
            ++p;
        const char* valueEnd = p;
        while (valueEnd > value && IsSpaceOrTab(valueEnd[-1]))
            --valueEnd;
        Append(key, static_cast<size_t>(keyEnd - key), value, static_cast<size_t>(valueEnd - value));
        if (*p == '\0')
            return;
        ++p;
    }
}

// The arguments "app", "-batch", "-size", "640", "-5" give the empty key the value "app", batch no
// values, and size the values "640" and "-5". Null arguments are skipped.
void BootConfigData::ApplyArguments(const char* const* arguments, int argumentCount)
{
    if (arguments == nullptr)
        return;
    // The current key is looked up once, not again for each of its values.
    KeyEntry* current = nullptr;
    // Tells "no option seen yet" from "the option's key could not be created". In the second case
    // current is also null, but the values that follow are dropped rather than filed under the
    // empty key.
    bool currentIsEmptyKey = true;
    for (int i = 0; i < argumentCount; ++i)
    {
        const char* argument = arguments[i];
        if (argument == nullptr)
            continue;
        if (IsOptionArgument(argument))
        {
            // Only one dash is removed, so "--name" is stored under the key "-name".
            current = FindOrCreateKey(argument + 1, strlen(argument + 1));
            currentIsEmptyKey = false;
            // Discards values from the text and from an earlier use of the option: "-a 1 -a 2"
            // leaves only "2".
            if (current != nullptr)
                RemoveValues(current);
        }
        else
        {
            if (current == nullptr && currentIsEmptyKey)
                current = FindOrCreateKey("", 0);
            if (current != nullptr)
                AppendValue(current, argument, strlen(argument));
        }
    }
}

void BootConfigData::InitFromText(const char* const* arguments, int argumentCount, const char* text)
{
    Clear();
    ParseText(text);
    ApplyArguments(arguments, argumentCount);
}

void BootConfigData::InitFromCommandLine(const char* const* arguments, int argumentCount)
{
    Clear();
    ApplyArguments(arguments, argumentCount);
}

// Each early return after the open must close the file, and each one after the allocation must
// also free the buffer. An empty regular file counts as success: nothing is parsed, but the
// arguments are still applied.
bool BootConfigData::InitFromPath(const char* const* arguments, int argumentCount, const char* path)
{
    // Without blocking: opening a pipe for reading would otherwise wait for a writer before
    // the file type can be checked.
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
    {
        // A missing file is the normal case; anything else that keeps it from opening is not.
        if (errno != ENOENT && errno != ENOTDIR)
            TEVRA_LOG_ERROR("Could not open the boot config '%s': %s", path, strerror(errno));
        return false;
    }

    // Folders, pipes and devices open too, and report no meaningful size.
    struct stat status;
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode))
    {
        TEVRA_LOG_ERROR("The boot config '%s' is not a regular file", path);
        close(file);
        return false;
    }
    if (status.st_size > kMaxFileSize)
    {
        TEVRA_LOG_ERROR("The boot config '%s' is too large (%lld bytes, at most %ld)", path,
                        static_cast<long long>(status.st_size), kMaxFileSize);
        close(file);
        return false;
    }

    const size_t size = static_cast<size_t>(status.st_size);
    const size_t bufferSize = size + 1;
    char stackBuffer[kStackBufferSize];
    char* buffer = stackBuffer;
    // The terminator counts too: a file of 1998 bytes still uses the stack, one of 1999 bytes is
    // allocated.
    if (bufferSize >= kStackBufferSize)
    {
        buffer = static_cast<char*>(
            AllocateAligned(bufferSize, 1, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (buffer == nullptr)
        {
            TEVRA_LOG_ERROR("Not enough memory to read the boot config '%s' (%zu bytes)", path, size);
            close(file);
            return false;
        }
    }

    size_t read = 0;
    int readError = 0;
    // A read may deliver less than asked, so it repeats until the size reported by fstat is
    // reached. An interrupted call is retried; a zero result means the file ended early and is
    // treated as a failure below.
    while (read < size)
    {
        const ssize_t got = ::read(file, buffer + read, size - read);
        if (got < 0 && errno == EINTR)
            continue;
        // Saved at once, since the close that follows may overwrite errno before the message is
        // written.
        if (got < 0)
            readError = errno;
        if (got <= 0)
            break;
        read += static_cast<size_t>(got);
    }
    close(file);
    if (read != size)
    {
        TEVRA_LOG_ERROR("Could not read the boot config '%s': %zu of %zu bytes read%s%s", path, read, size,
                        readError != 0 ? ": " : "", readError != 0 ? strerror(readError) : "");
        if (buffer != stackBuffer)
            TEVRA_FREE(kMemTempAlloc, buffer);
        return false;
    }
    // ParseText finds its end by this terminator; it is the extra byte in bufferSize.
    buffer[size] = '\0';

    InitFromText(arguments, argumentCount, buffer);
    if (buffer != stackBuffer)
        TEVRA_FREE(kMemTempAlloc, buffer);
    return true;
}

// Formats twice: once without a buffer to learn the length, then into the stack buffer.
// "%s/boot.config" with "Data" measures 16 characters, and the second pass must report 16 again or
// the path is refused.
bool BootConfigData::InitFromFileV(const char* const* arguments, int argumentCount, const char* pathFormat,
                                   va_list args)
{
    if (pathFormat == nullptr)
        return false;
    va_list measureArgs;
    // Formatting consumes a va_list, so measuring works on a copy and leaves args for the second
    // pass.
    va_copy(measureArgs, args);
    const int length = vsnprintf(nullptr, 0, pathFormat, measureArgs);
    va_end(measureArgs);
    if (length < 0)
        return false;
    FAIL_IF_V(static_cast<size_t>(length) > kMaxPathLength, false, "Boot config path too long (%d characters)", length);

    char path[kMaxPathLength + 1]; // room for the terminating NUL
    const int written = vsnprintf(path, sizeof(path), pathFormat, args);
    if (written != length)
        return false;
    return InitFromPath(arguments, argumentCount, path);
}

bool BootConfigData::InitFromFile(const char* const* arguments, int argumentCount, const char* pathFormat, ...)
{
    va_list args;
    va_start(args, pathFormat);
    const bool result = InitFromFileV(arguments, argumentCount, pathFormat, args);
    va_end(args);
    return result;
}

namespace BootConfig
{
namespace
{
// Constant-initialised: empty before any static initialiser runs; cleared at exit.
constinit BootConfigData s_BootConfigData;
} // namespace

// Usable even from other static initialisers. The reference allows changes, and nothing here
// locks, so filling must be finished before other threads read.
BootConfigData& GetBootConfigData()
{
    return s_BootConfigData;
}

bool HasKey(const char* key)
{
    return s_BootConfigData.HasKey(key);
}

const char* GetValue(const char* key, size_t index)
{
    return s_BootConfigData.GetValue(key, index);
}

// Goes through the va_list form because a variadic function cannot pass its own arguments on to
// another one.
bool InitFromFile(const char* const* arguments, int argumentCount, const char* pathFormat, ...)
{
    va_list args;
    va_start(args, pathFormat);
    const bool result = s_BootConfigData.InitFromFileV(arguments, argumentCount, pathFormat, args);
    va_end(args);
    return result;
}

void InitFromCommandLine(const char* const* arguments, int argumentCount)
{
    s_BootConfigData.InitFromCommandLine(arguments, argumentCount);
}
} // namespace BootConfig
