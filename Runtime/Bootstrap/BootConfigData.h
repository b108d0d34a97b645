#pragma once
// Boot options: the settings that must be known before anything else starts. A list of keys,
// each with an ordered list of text values, filled once at start-up from "Data/boot.config" and
// then from the process arguments, read-only afterwards (from any thread, without locks).
//
// Keys compare ASCII case-insensitively over their whole length; the spelling of the first
// insertion stays. The data is filled before the memory manager exists, so it keeps its own
// storage on the C heap.
#include <cstdarg>
#include <cstddef>

class BootConfigData
{
public:
    constexpr BootConfigData() = default;
    ~BootConfigData();
    BootConfigData(const BootConfigData&) = delete;
    BootConfigData& operator=(const BootConfigData&) = delete;

    void Clear();

    // Finds the key or creates it at the end of the list, then adds a copy of value at the end
    // of the key's values when value is not null. Nothing happens when key is null.
    void Append(const char* key, size_t keyLength, const char* value, size_t valueLength);
    void Append(const char* key, const char* value);
    // Like Append, but the key's values are removed first: value becomes the only one (or the
    // key has none when value is null).
    void Set(const char* key, size_t keyLength, const char* value, size_t valueLength);
    void Set(const char* key, const char* value);

    bool HasKey(const char* key) const;
    // The value at position index of key; null when the key is absent or has fewer values.
    const char* GetValue(const char* key, size_t index = 0) const;
    // Number of values of key (0 when absent).
    size_t GetValueCount(const char* key) const;
    size_t GetKeyCount() const;
    // Key at position index in insertion order, null past the end.
    const char* GetKeyAt(size_t index) const;

    // Clear, parse the text ("key=value" lines), then apply the arguments.
    void InitFromText(const char* const* arguments, int argumentCount, const char* text);
    // Clear, then apply the arguments.
    void InitFromCommandLine(const char* const* arguments, int argumentCount);
    // Reads the file whose path is formatted from pathFormat, then InitFromText on its content.
    // Returns false, leaving the content untouched, when the path cannot be formatted, the file
    // does not exist, or it is not a regular file, cannot be opened or cannot be read whole
    // (these are logged as errors with their reason; a missing file is the normal case and
    // is not). Never waits on a pipe or device at the path.
    bool InitFromFile(const char* const* arguments, int argumentCount, const char* pathFormat, ...)
        __attribute__((format(printf, 4, 5)));
    bool InitFromFileV(const char* const* arguments, int argumentCount, const char* pathFormat, va_list args)
        __attribute__((format(printf, 4, 0)));

    // Arguments are applied in order: "-name" (a dash not followed by a digit or the end) sets
    // the key name with no values and makes it the current key; any other argument is appended
    // to the current key, which starts as the empty key.
    void ApplyArguments(const char* const* arguments, int argumentCount);

private:
    struct ValueEntry;
    struct KeyEntry;

    KeyEntry* FindKey(const char* key, size_t keyLength) const;
    KeyEntry* FindOrCreateKey(const char* key, size_t keyLength);
    bool GrowIndex();
    static void AppendValue(KeyEntry* entry, const char* value, size_t valueLength);
    static void RemoveValues(KeyEntry* entry);
    void ParseText(const char* text);
    bool InitFromPath(const char* const* arguments, int argumentCount, const char* path);

    // Keys in insertion order, and an open-addressed index over them (capacity a power of two,
    // at most half full), so that a long file or command line is read in linear time.
    KeyEntry* m_Head = nullptr;
    KeyEntry* m_Tail = nullptr;
    KeyEntry** m_Index = nullptr;
    size_t m_IndexCapacity = 0;
    size_t m_KeyCount = 0;
};

namespace BootConfig
{
// The process-wide boot options.
BootConfigData& GetBootConfigData();
bool HasKey(const char* key);
const char* GetValue(const char* key, size_t index = 0);
bool InitFromFile(const char* const* arguments, int argumentCount, const char* pathFormat, ...)
    __attribute__((format(printf, 3, 4)));
void InitFromCommandLine(const char* const* arguments, int argumentCount);
} // namespace BootConfig
