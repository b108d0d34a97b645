#include "PlatformDependent/iPhonePlayer/DeviceIdentifiers.h"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include "PlatformDependent/iPhonePlayer/AdvertisingIdentifierRequest.h"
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

char s_VendorIdentifier[kVendorIdentifierTextSize];
bool s_HasVendorIdentifier = false;
std::once_flag s_VendorIdentifierOnce;
} // namespace

bool FetchAdvertisingIdentifier(AdvertisingIdentifierRequest& request)
{
    request.SetIdentifier("", false, "");
    return true;
}

bool ReadVendorIdentifierFromFile(const char* path, char (&text)[kVendorIdentifierTextSize])
{
    text[0] = '\0';
    if (path == nullptr)
        return false;
    int fd;
    do
    {
        fd = open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    char content[128];
    size_t length = 0;
    while (length < sizeof(content))
    {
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
    SpookyHash::Hash128(machineId.hashData.bytes, sizeof(machineId.hashData.bytes), &hash1, &hash2);
    uint8_t uuid[16];
    memcpy(uuid, &hash1, 8);
    memcpy(uuid + 8, &hash2, 8);
    // A well-formed version-4 UUID text, like the platform's vendor identifiers.
    uuid[6] = static_cast<uint8_t>((uuid[6] & 0x0F) | 0x40);
    uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3F) | 0x80);

    char* out = text;
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = kUpperHexDigits[uuid[i] >> 4];
        *out++ = kUpperHexDigits[uuid[i] & 0xF];
    }
    *out = '\0';
    return true;
}

const char* GetDeviceVendorIdentifier()
{
    std::call_once(s_VendorIdentifierOnce,
                   [] { s_HasVendorIdentifier = ReadVendorIdentifierFromFile("/etc/machine-id", s_VendorIdentifier); });
    return s_HasVendorIdentifier ? s_VendorIdentifier : nullptr;
}
