#include "Runtime/Utilities/RandomSeedBytes.h"
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace
{
// Reads until size bytes arrived, the source is exhausted or it fails; retries interruptions.
size_t ReadFully(int fd, uint8_t* out, size_t size)
{
    size_t total = 0;
    while (total < size)
    {
        const ssize_t got = read(fd, out + total, size - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
    }
    return total;
}

bool ReadFromDevice(uint8_t* out, size_t size)
{
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fd = open("/dev/random", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t got = ReadFully(fd, out, size);
    close(fd);
    return got == size;
}
} // namespace

bool GetRandomSeedBytes(void* buffer, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (size == 0)
        return true;
    if (out == nullptr)
        return false;

    size_t total = 0;
    while (total < size)
    {
        const ssize_t got = getrandom(out + total, size - total, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
    }
    if (total == size)
        return true;
    // Kernels without getrandom (or a sandbox that refuses it) still offer the devices.
    return ReadFromDevice(out, size);
}
