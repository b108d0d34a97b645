/*
 * Answers questions about the device from replaceable text fields, falling back to what the
 * machine reports. The text getters end in Replaced, which prefers a non-empty field of the
 * mutex-guarded shared state and otherwise calls the matching machine function; the setters go
 * through Replace. The model name and the interface idiom are worked out from the model
 * identifier, so replacing that one field changes all three. The vendor identifier is hashed from
 * a file once per process and formatted as UUID text.
 */
#include "Platform/UIKit/UIDevice.h"
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/utsname.h>
#include <unistd.h>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/HexDigits.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// Seeds that make the vendor identifier this vendor's own: other software reading the same
// machine identifier derives unrelated values.
constexpr uint64_t kVendorSeed1 = 0x54657672615F5644ULL;
constexpr uint64_t kVendorSeed2 = 0x656E646F72494421ULL;

struct DeviceState
{
    std::mutex mutex;
    std::string name;
    std::string systemName;
    std::string systemVersion;
    std::string modelIdentifier;
    std::string vendorIdentifier;
};

DeviceState& GetState()
{
    static DeviceState s_State;
    return s_State;
}

// The field is chosen by member pointer, so one function serves all the facts. The lock ends
// before machine runs, which keeps file reading and system calls outside it.
std::string Replaced(const std::string DeviceState::*field, std::string (*machine)())
{
    DeviceState& state = GetState();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!(state.*field).empty())
            return state.*field;
    }
    return machine();
}

void Replace(std::string DeviceState::*field, const char* value)
{
    DeviceState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.*field = value != nullptr ? value : "";
}

utsname Uname()
{
    utsname names;
    // On failure the fields become empty texts, so the callers below still read terminated
    // strings.
    if (uname(&names) != 0)
        memset(&names, 0, sizeof(names));
    return names;
}

std::string MachineHostName()
{
    return Uname().nodename;
}
std::string MachineSystemName()
{
    return Uname().sysname;
}
std::string MachineSystemVersion()
{
    return Uname().release;
}
std::string MachineArchitecture()
{
    return Uname().machine;
}

std::string MachineVendorIdentifier()
{
    // The machine identifier does not change while the process runs: derived once.
    static char s_Text[kVendorIdentifierTextSize];
    static bool s_Valid = false;
    static std::once_flag s_Once;
    // A failed read is remembered too: later calls answer with an empty text and do not open the
    // file again.
    std::call_once(s_Once, [] { s_Valid = ReadVendorIdentifierFromFile("/etc/machine-id", s_Text); });
    return s_Valid ? s_Text : "";
}

bool BeginsWith(const std::string& text, const char* prefix)
{
    // compare clips the range to the text's length, so a text shorter than the prefix, such as
    // "iPh" against "iPhone", is merely unequal.
    return text.compare(0, strlen(prefix), prefix) == 0;
}
} // namespace

UIDevice* UIDevice::currentDevice()
{
    static UIDevice s_Device;
    return &s_Device;
}

std::string UIDevice::name()
{
    return Replaced(&DeviceState::name, MachineHostName);
}

std::string UIDevice::systemName()
{
    return Replaced(&DeviceState::systemName, MachineSystemName);
}

std::string UIDevice::systemVersion()
{
    return Replaced(&DeviceState::systemVersion, MachineSystemVersion);
}

std::string UIDevice::modelIdentifier()
{
    return Replaced(&DeviceState::modelIdentifier, MachineArchitecture);
}

std::string UIDevice::model()
{
    // Read once, so that the checks below judge the same text even if another thread replaces it
    // meanwhile.
    const std::string identifier = modelIdentifier();
    if (BeginsWith(identifier, "iPhone"))
        return "iPhone";
    if (BeginsWith(identifier, "iPad"))
        return "iPad";
    if (BeginsWith(identifier, "iPod"))
        return "iPod touch";
    if (BeginsWith(identifier, "AppleTV"))
        return "Apple TV";
    return identifier;
}

std::string UIDevice::identifierForVendor()
{
    return Replaced(&DeviceState::vendorIdentifier, MachineVendorIdentifier);
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom()
{
    const std::string identifier = modelIdentifier();
    if (BeginsWith(identifier, "iPad"))
        return UIUserInterfaceIdiomPad;
    if (BeginsWith(identifier, "AppleTV"))
        return UIUserInterfaceIdiomTV;
    return UIUserInterfaceIdiomPhone;
}

namespace uikit
{
void SetDeviceName(const char* name)
{
    Replace(&DeviceState::name, name);
}
void SetSystemName(const char* name)
{
    Replace(&DeviceState::systemName, name);
}
void SetSystemVersion(const char* version)
{
    Replace(&DeviceState::systemVersion, version);
}
void SetModelIdentifier(const char* identifier)
{
    Replace(&DeviceState::modelIdentifier, identifier);
}
void SetVendorIdentifier(const char* identifier)
{
    Replace(&DeviceState::vendorIdentifier, identifier);
}
void ResetDeviceFacts()
{
    DeviceState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.name.clear();
    state.systemName.clear();
    state.systemVersion.clear();
    state.modelIdentifier.clear();
    state.vendorIdentifier.clear();
}
} // namespace uikit

bool ReadVendorIdentifierFromFile(const char* path, char (&text)[kVendorIdentifierTextSize])
{
    // Terminated first, so that the early returns leave an empty text.
    text[0] = '\0';
    if (path == nullptr)
        return false;
    int fd;
    do
    {
        // A signal can interrupt open before it finishes; only that error is tried again.
        fd = open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    char content[128];
    size_t length = 0;
    while (length < sizeof(content))
    {
        // One read may deliver less than asked, so reading goes on until the end of the file, an
        // error or a full buffer. The content is not terminated: length alone marks its end.
        const ssize_t got = read(fd, content + length, sizeof(content) - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    close(fd);

    // The machine identifier: 32 hexadecimal digits, optionally followed by a line end.
    auto isLineSpace = [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; };
    size_t digits = length;
    // With 32 digits and a newline, length is 33 and digits ends at 32.
    while (digits > 0 && isLineSpace(content[digits - 1]))
        --digits;
    Hash128 machineId;
    if (!StringToHash128(content, digits, machineId) || machineId == Hash128())
    {
        TEVRA_LOG_ERROR(
            "The machine identifier file '%s' does not hold a machine identifier (32 hexadecimal digits, not all zero)",
            path);
        return false;
    }

    uint64_t hash1 = kVendorSeed1;
    uint64_t hash2 = kVendorSeed2;
    // The seeds go in and the 128-bit result comes back through the same two variables.
    SpookyHash::Hash128(machineId.hashData.bytes, sizeof(machineId.hashData.bytes), &hash1, &hash2);
    uint8_t uuid[16];
    memcpy(uuid, &hash1, 8);
    memcpy(uuid + 8, &hash2, 8);
    // A well-formed version-4 UUID text, like the platform's vendor identifiers.
    uuid[6] = static_cast<uint8_t>((uuid[6] & 0x0F) | 0x40);
    // The top bits carry the version and the variant: 0xAB in byte 6 becomes 0x4B, and 0xE5 in
    // byte 8 becomes 0xA5.
    uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3F) | 0x80);

    char* out = text;
    for (int i = 0; i < 16; ++i)
    {
        // Hyphens before bytes 4, 6, 8 and 10 group the digits 8-4-4-4-12; 32 digits and 4 hyphens
        // make 36 characters, which leaves one for the terminator.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = kUpperHexDigits[uuid[i] >> 4];
        *out++ = kUpperHexDigits[uuid[i] & 0xF];
    }
    *out = '\0';
    return true;
}
