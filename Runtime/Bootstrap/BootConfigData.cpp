#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Entries are single malloc blocks with their text stored inline behind the fields: the boot
// options are read before the memory manager exists, and they outlive it (cleared at exit).
struct BootConfigData::ValueEntry
{
    ValueEntry* next;
    char* value;
};

struct BootConfigData::KeyEntry
{
    KeyEntry* next;
    ValueEntry* values;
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
    return stored[keyLength] == '\0';
}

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
}

BootConfigData::KeyEntry* BootConfigData::FindKey(const char* key, size_t keyLength) const
{
    for (KeyEntry* entry = m_Head; entry != nullptr; entry = entry->next)
    {
        if (KeyEquals(entry->key, key, keyLength))
            return entry;
    }
    return nullptr;
}

BootConfigData::KeyEntry* BootConfigData::FindOrCreateKey(const char* key, size_t keyLength)
{
    KeyEntry* last = nullptr;
    for (KeyEntry* entry = m_Head; entry != nullptr; entry = entry->next)
    {
        if (KeyEquals(entry->key, key, keyLength))
            return entry;
        last = entry;
    }
    FAIL_IF_V(keyLength > SIZE_MAX - sizeof(KeyEntry) - 1, nullptr, "Boot option key too long (%zu bytes)", keyLength);
    KeyEntry* entry = static_cast<KeyEntry*>(malloc(sizeof(KeyEntry) + keyLength + 1));
    FAIL_IF_V(entry == nullptr, nullptr, "Out of memory storing a boot option key (%zu bytes)", keyLength);
    entry->next = nullptr;
    entry->values = nullptr;
    entry->key = reinterpret_cast<char*>(entry + 1);
    if (keyLength > 0)
        memcpy(entry->key, key, keyLength);
    entry->key[keyLength] = '\0';
    if (last != nullptr)
        last->next = entry;
    else
        m_Head = entry;
    return entry;
}

void BootConfigData::Append(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrCreateKey(key, keyLength);
    if (entry == nullptr || value == nullptr)
        return;
    FAIL_IF(valueLength > SIZE_MAX - sizeof(ValueEntry) - 1, "Boot option value too long (%zu bytes)", valueLength);
    ValueEntry* valueEntry = static_cast<ValueEntry*>(malloc(sizeof(ValueEntry) + valueLength + 1));
    FAIL_IF(valueEntry == nullptr, "Out of memory storing a boot option value (%zu bytes)", valueLength);
    valueEntry->next = nullptr;
    valueEntry->value = reinterpret_cast<char*>(valueEntry + 1);
    if (valueLength > 0)
        memcpy(valueEntry->value, value, valueLength);
    valueEntry->value[valueLength] = '\0';
    ValueEntry** tail = &entry->values;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = valueEntry;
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
    ValueEntry* old = entry->values;
    entry->values = nullptr;
    while (old != nullptr)
    {
        ValueEntry* next = old->next;
        free(old);
        old = next;
    }
    if (value != nullptr)
        Append(key, keyLength, value, valueLength);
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
    size_t count = 0;
    for (const KeyEntry* entry = m_Head; entry != nullptr; entry = entry->next)
        ++count;
    return count;
}

const char* BootConfigData::GetKeyAt(size_t index) const
{
    const KeyEntry* entry = m_Head;
    for (size_t i = 0; entry != nullptr && i < index; ++i)
        entry = entry->next;
    return entry != nullptr ? entry->key : nullptr;
}

void BootConfigData::ParseText(const char* text)
{
    if (text == nullptr)
        return;
    const char* p = text;
    for (;;)
    {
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

void BootConfigData::ApplyArguments(const char* const* arguments, int argumentCount)
{
    if (arguments == nullptr)
        return;
    const char* currentKey = "";
    for (int i = 0; i < argumentCount; ++i)
    {
        const char* argument = arguments[i];
        if (argument == nullptr)
            continue;
        if (IsOptionArgument(argument))
        {
            currentKey = argument + 1;
            Set(currentKey, nullptr);
        }
        else
        {
            Append(currentKey, argument);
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

bool BootConfigData::InitFromPath(const char* const* arguments, int argumentCount, const char* path)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;

    // Folders open too, and report a meaningless size.
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
    {
        TEVRA_LOG_ERROR("The boot config '%s' is not a regular file", path);
        fclose(file);
        return false;
    }

    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0)
    {
        TEVRA_LOG_ERROR("Could not determine the size of the boot config '%s': %s", path, strerror(errno));
        fclose(file);
        return false;
    }
    if (size > kMaxFileSize)
    {
        TEVRA_LOG_ERROR("The boot config '%s' is too large (%ld bytes, at most %ld)", path, size, kMaxFileSize);
        fclose(file);
        return false;
    }

    const size_t bufferSize = static_cast<size_t>(size) + 1;
    char stackBuffer[kStackBufferSize];
    char* buffer = stackBuffer;
    if (bufferSize >= kStackBufferSize)
    {
        buffer = static_cast<char*>(
            AllocateAligned(bufferSize, 1, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (buffer == nullptr)
        {
            TEVRA_LOG_ERROR("Not enough memory to read the boot config '%s' (%zu bytes)", path, bufferSize - 1);
            fclose(file);
            return false;
        }
    }

    const size_t read = bufferSize > 1 ? fread(buffer, 1, bufferSize - 1, file) : 0;
    const bool readFailed = read != bufferSize - 1 || ferror(file);
    fclose(file);
    if (readFailed)
    {
        TEVRA_LOG_ERROR("Could not read the boot config '%s': %zu of %zu bytes read", path, read, bufferSize - 1);
        if (buffer != stackBuffer)
            TEVRA_FREE(kMemTempAlloc, buffer);
        return false;
    }
    buffer[bufferSize - 1] = '\0';

    InitFromText(arguments, argumentCount, buffer);
    if (buffer != stackBuffer)
        TEVRA_FREE(kMemTempAlloc, buffer);
    return true;
}

bool BootConfigData::InitFromFileV(const char* const* arguments, int argumentCount, const char* pathFormat,
                                   va_list args)
{
    if (pathFormat == nullptr)
        return false;
    va_list measureArgs;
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
