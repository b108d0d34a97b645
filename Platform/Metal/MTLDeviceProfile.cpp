/*
 * Keeps one process-wide device profile, built with its defaults on first use; a set replaces the
 * whole profile under a lock, and a reset is a set with a fresh default one.
 */
#include "Platform/Metal/MTLDeviceProfile.h"
#include <mutex>

namespace
{
std::mutex s_ProfileMutex;
MTLDeviceProfile& Profile()
{
    static MTLDeviceProfile profile;
    return profile;
}
} // namespace

void MTLSetDeviceProfile(const MTLDeviceProfile& profile)
{
    std::lock_guard<std::mutex> lock(s_ProfileMutex);
    Profile() = profile;
}

const MTLDeviceProfile& MTLGetDeviceProfile()
{
    return Profile();
}

void MTLResetDeviceProfile()
{
    MTLSetDeviceProfile(MTLDeviceProfile());
}

int MTLGetSystemOSVersion()
{
    return Profile().osVersion;
}
