/*
 * Answers questions about the device, asking the platform once where an answer is worth keeping
 * and serving it from one mutex-guarded cache afterwards. Text queries go through CachedText,
 * which stores a permanent copy and hands out its pointer. The hardware answers form a chain: the
 * model identifier is parsed into a generation number, and orientation, stylus and screen density
 * are looked up from that number. The mutex is not recursive, so a query that needs another query
 * drops the lock first and takes it again to store its result.
 */
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
// A row matches when family and major are equal and minor lies within minorLow..minorHigh, both
// ends included. {2, 2, 5, 7, 15} gives generation 15 to iPad2,5, iPad2,6 and iPad2,7.
struct DeviceGenerationRow
{
    uint8_t family; // 1 iPhone, 2 iPad, 3 iPod, 4 AppleTV
    uint8_t major;
    uint8_t minorLow;
    uint8_t minorHigh;
    int32_t generation;
};
static_assert(sizeof(DeviceGenerationRow) == 8, "one table row is 8 bytes");

// Searched in this order: the first row that matches wins.
const DeviceGenerationRow kDeviceGenerations[] = {
    {1, 2, 1, 1, 3},   {1, 3, 1, 3, 8},   {1, 4, 1, 1, 11},   {1, 5, 3, 4, 17},   {1, 5, 1, 2, 13},  {1, 6, 1, 2, 18},
    {1, 7, 2, 2, 21},  {1, 7, 1, 1, 22},  {1, 8, 1, 1, 25},   {1, 8, 2, 2, 26},   {1, 8, 4, 4, 29},  {1, 9, 1, 1, 31},
    {1, 9, 3, 3, 31},  {1, 9, 2, 2, 32},  {1, 9, 4, 4, 32},   {1, 10, 1, 1, 37},  {1, 10, 4, 4, 37}, {1, 10, 2, 2, 38},
    {1, 10, 5, 5, 38}, {1, 10, 3, 3, 39}, {1, 10, 6, 6, 39},  {1, 11, 8, 8, 42},  {1, 11, 2, 2, 40}, {1, 11, 4, 4, 41},
    {1, 11, 6, 6, 41}, {1, 12, 1, 1, 48}, {1, 12, 3, 3, 49},  {1, 12, 5, 5, 50},  {3, 4, 1, 1, 9},   {3, 5, 1, 1, 14},
    {3, 7, 1, 1, 33},  {3, 9, 1, 1, 51},  {2, 2, 5, 7, 15},   {2, 4, 4, 6, 20},   {2, 4, 7, 9, 23},  {2, 5, 1, 2, 28},
    {2, 2, 1, 4, 10},  {2, 3, 1, 3, 12},  {2, 3, 4, 6, 16},   {2, 6, 11, 12, 34}, {2, 7, 5, 6, 45},  {2, 7, 11, 12, 52},
    {2, 4, 1, 3, 19},  {2, 5, 3, 4, 24},  {2, 6, 7, 8, 27},   {2, 7, 1, 2, 35},   {2, 6, 3, 4, 30},  {2, 7, 3, 4, 36},
    {2, 8, 1, 4, 43},  {2, 8, 5, 8, 44},  {4, 5, 3, 3, 1001}, {4, 6, 2, 2, 1002},
};
static_assert(sizeof(kDeviceGenerations) / sizeof(kDeviceGenerations[0]) == 52, "the table has 52 rows");

// The process-wide caches. Copies handed out are never freed: a replaced advertising identifier
// keeps its old copy alive, because callers may still hold it.
struct DeviceInfoCache
{
    std::mutex mutex;
    // Must stay a container that does not move its elements on push_back: short strings may keep
    // their characters inside the string object, so moving one would break the pointers already
    // handed out.
    std::deque<std::string> copies; // stable addresses
    const char* advertisingId = nullptr;
    const char* vendorId = nullptr;
    const char* deviceName = nullptr;
    const char* systemName = nullptr;
    const char* systemVersion = nullptr;
    const char* modelIdentifier = nullptr;
    const char* preferredLanguage = nullptr;
    // For cpuCount and generation 0 means not known yet, so such an answer is asked for again.
    int cpuCount = 0;
    int generation = 0;
    // Negative means not asked yet; 0 cannot serve here because it is a real answer, given for
    // generations without a known density.
    float screenDpi = -1.0f;
    AdvertisingIdentifierSource advertisingSource = nullptr;
};

DeviceInfoCache& Cache()
{
    static DeviceInfoCache s_Cache;
    return s_Cache;
}

// Call with the cache's mutex held, since it changes copies. The pointer stays good because
// entries are only ever added.
const char* Keep(DeviceInfoCache& cache, const std::string& text)
{
    cache.copies.push_back(text);
    return cache.copies.back().c_str();
}

// The cached copy of a text answer, asking the platform while there is none.
const char* CachedText(const char* DeviceInfoCache::*slot, std::string (*ask)())
{
    DeviceInfoCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.*slot != nullptr)
            return cache.*slot;
    }
    // The platform is asked without the lock, so a slow answer does not hold up other queries. Two
    // threads may therefore ask at the same time.
    const std::string answer = ask();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Checked again because another thread may have filled the slot meanwhile; its copy then wins
    // and both callers get the same pointer. An empty answer is not stored, which leaves the slot
    // null and makes the next call ask again.
    if (cache.*slot == nullptr && !answer.empty())
        cache.*slot = Keep(cache, answer);
    return cache.*slot;
}

std::string AskVendorId()
{
    return UIDevice::currentDevice()->identifierForVendor();
}
std::string AskDeviceName()
{
    return UIDevice::currentDevice()->name();
}
std::string AskSystemName()
{
    return UIDevice::currentDevice()->systemName();
}
std::string AskSystemVersion()
{
    return UIDevice::currentDevice()->systemVersion();
}
std::string AskModelIdentifier()
{
    return UIDevice::currentDevice()->modelIdentifier();
}
// Gives an empty string unless the default exists, is a non-empty array and starts with a string.
// The checks run in that order so that array[0] is read only when there is one. CachedText turns
// the empty string into null.
std::string AskPreferredLanguage()
{
    NSPropertyListValue languages;
    if (!NSUserDefaults::standardUserDefaults()->valueForKey("AppleLanguages", languages) ||
        languages.kind != NSPropertyListValue::kArray || languages.array.empty() ||
        languages.array[0].kind != NSPropertyListValue::kString)
        return std::string();
    return languages.array[0].string;
}

bool IsOneOf(int value, std::initializer_list<int> values)
{
    for (int candidate : values)
    {
        if (candidate == value)
            return true;
    }
    return false;
}

// The decimal number at text (leading blanks and a sign allowed; 0 without digits), as strtol
// reads it, clamped to the int range; end is set past it.
long ReadNumber(const char* text, const char** end)
{
    char* after = nullptr;
    long value = strtol(text, &after, 10);
    *end = after;
    // Where long is wider than int, strtol can return values beyond the int range.
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    return value;
}
} // namespace

// Asks the installed source on every call, because the identifier may change while the process
// runs. Without a source, or when it answers false, the last stored identifier is returned, or
// null if there was none.
const char* QueryAdvertisingId()
{
    DeviceInfoCache& cache = Cache();
    AdvertisingIdentifierSource source;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        // The source pointer is copied out so that the callback runs unlocked; it could otherwise
        // deadlock by calling a query of this cache.
        source = cache.advertisingSource;
    }
    char identifier[128] = {};
    bool tracking = false;
    if (source != nullptr && source(identifier, sizeof(identifier), &tracking))
    {
        // Ends the text even if the source filled the whole buffer.
        identifier[sizeof(identifier) - 1] = '\0';
        std::lock_guard<std::mutex> lock(cache.mutex);
        // A new copy is kept only when the text differs, so repeated calls with the same
        // identifier return the same pointer and do not grow the list.
        if (cache.advertisingId == nullptr || strcmp(cache.advertisingId, identifier) != 0)
            cache.advertisingId = Keep(cache, identifier);
    }
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.advertisingId;
}

// Never cached: the source is asked each time and the identifier it writes is dropped. False
// without a source or when the source fails.
bool QueryAdTrackingEnabled()
{
    DeviceInfoCache& cache = Cache();
    AdvertisingIdentifierSource source;
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        source = cache.advertisingSource;
    }
    char identifier[128] = {};
    bool tracking = false;
    return source != nullptr && source(identifier, sizeof(identifier), &tracking) && tracking;
}

const char* QueryVendorId()
{
    return CachedText(&DeviceInfoCache::vendorId, AskVendorId);
}

const char* QueryDeviceName()
{
    return CachedText(&DeviceInfoCache::deviceName, AskDeviceName);
}

const char* QuerySystemName()
{
    return CachedText(&DeviceInfoCache::systemName, AskSystemName);
}

const char* QuerySystemVersion()
{
    return CachedText(&DeviceInfoCache::systemVersion, AskSystemVersion);
}

const char* QueryModelIdentifier()
{
    return CachedText(&DeviceInfoCache::modelIdentifier, AskModelIdentifier);
}

const char* QueryPreferredLanguage()
{
    return CachedText(&DeviceInfoCache::preferredLanguage, AskPreferredLanguage);
}

int QueryCpuCount()
{
    DeviceInfoCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.cpuCount <= 0)
        cache.cpuCount = GetProcessorCount();
    return cache.cpuCount;
}

int QueryPhysicalMemoryMiB()
{
    return GetPhysicalMemoryMB();
}

// Splits the identifier into family, major and minor and searches the table. "iPhone10,3" gives
// family 1, major 10, minor 3 and so generation 39. Null gives 0.
int GenerationFromModelIdentifier(const char* identifier)
{
    if (identifier == nullptr)
        return 0;
    struct Family
    {
        const char* prefix;
        int family;
    };
    static const Family kFamilies[] = {{"iPhone", 1}, {"iPad", 2}, {"iPod", 3}, {"AppleTV", 4}};
    int family = 0;
    const char* rest = identifier;
    for (const Family& candidate : kFamilies)
    {
        const size_t length = strlen(candidate.prefix);
        if (strncmp(identifier, candidate.prefix, length) == 0)
        {
            family = candidate.family;
            rest = identifier + length;
            break;
        }
    }

    const char* end = rest;
    const long major = ReadNumber(rest, &end);
    bool matched = false;
    long minor = 0;
    // Without a second number, as in "iPhone", matched stays false and the table is not searched.
    if (*end != '\0')
    {
        // The character after major (normally the comma) is skipped.
        minor = ReadNumber(end + 1, &end);
        // Trailing characters after the second number rule out a match, so "iPhone10,3x" gets the
        // fallback.
        matched = *end == '\0';
    }
    if (matched)
    {
        for (const DeviceGenerationRow& row : kDeviceGenerations)
        {
            if (row.family == family && row.major == major && row.minorLow <= minor && minor <= row.minorHigh)
                return row.generation;
        }
    }
    // An unlisted iPhone, iPad or iPod gets 10001, 10002 or 10003, which keeps the family known to
    // the density lookup. An unlisted AppleTV or an unknown prefix gives 0.
    return family >= 1 && family <= 3 ? 10000 + family : 0;
}

int QueryDeviceGeneration()
{
    DeviceInfoCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.generation != 0)
            return cache.generation;
    }
    // Runs unlocked because QueryModelIdentifier takes the same mutex. A result of 0 is stored but
    // counts as unknown, so the next call parses again.
    const int generation = GenerationFromModelIdentifier(QueryModelIdentifier());
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.generation = generation;
    return generation;
}

// Lists the exceptions, so unknown generations, 0 and the 10001 to 10003 fallbacks among them,
// count as supporting it.
bool SupportsUpsideDownForGeneration(int generation)
{
    return !IsOneOf(generation, {39, 40, 41, 42, 48, 49, 50});
}

int OrientationMaskForGeneration(int generation)
{
    // 30 is 2 + 4 + 8 + 16, the bits 1 to 4; 26 leaves out bit 2 (value 4), the upside-down one.
    return SupportsUpsideDownForGeneration(generation) ? 30 : 26;
}

bool SupportsStylusForGeneration(int generation)
{
    return IsOneOf(generation, {27, 30, 35, 36});
}

// The tests run from specific to general and 326 is what remains, so a new generation must be
// added to a list or range here to get another value. 37 gives 326, as do the fallbacks 10001 and
// 10003, while 10002 gives 264.
float ScreenDpiForGeneration(int generation)
{
    if (IsOneOf(generation, {3, 15}))
        return 163.0f;
    if (generation == 10)
        return 132.0f;
    if (IsOneOf(generation, {12, 16, 19, 24, 27, 30, 34, 35, 36, 43, 44, 45, 10002}))
        return 264.0f;
    if (IsOneOf(generation, {22, 26, 32, 38}))
        return 401.0f;
    if (IsOneOf(generation, {39, 40, 41, 49, 50}))
        return 458.0f;
    // Zero means no known density. The range 53 to 10000 takes in the AppleTV generations 1001 and
    // 1002.
    if (IsOneOf(generation, {4, 5, 6, 7, 46, 47}) || generation < 3 || (generation >= 53 && generation <= 10000) ||
        generation > 10003)
        return 0.0f;
    return 326.0f;
}

bool QuerySupportsUpsideDown()
{
    return SupportsUpsideDownForGeneration(QueryDeviceGeneration());
}

int QueryDeviceOrientationMask()
{
    return OrientationMaskForGeneration(QueryDeviceGeneration());
}

bool QuerySupportsStylus()
{
    return SupportsStylusForGeneration(QueryDeviceGeneration());
}

float QueryScreenDpi()
{
    DeviceInfoCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        // A stored 0 counts as answered and stays until ResetDeviceInfoCaches.
        if (cache.screenDpi >= 0.0f)
            return cache.screenDpi;
    }
    const float dpi = ScreenDpiForGeneration(QueryDeviceGeneration());
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.screenDpi = dpi;
    return dpi;
}

bool QueryWideColorDisplay()
{
    return UIScreen::mainScreen()->displayGamut() == UIDisplayGamutP3;
}

int QueryAbortOnScriptException()
{
    return 1;
}

void SetAdvertisingIdentifierSource(AdvertisingIdentifierSource source)
{
    DeviceInfoCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.advertisingSource = source;
}

// Leaves the installed advertising source and the kept copies alone; only the answers go back to
// their not-asked values.
void ResetDeviceInfoCaches()
{
    DeviceInfoCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.advertisingId = nullptr;
    cache.vendorId = nullptr;
    cache.deviceName = nullptr;
    cache.systemName = nullptr;
    cache.systemVersion = nullptr;
    cache.modelIdentifier = nullptr;
    cache.preferredLanguage = nullptr;
    cache.cpuCount = 0;
    cache.generation = 0;
    cache.screenDpi = -1.0f;
}
