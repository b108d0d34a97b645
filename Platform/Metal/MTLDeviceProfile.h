#pragma once
// What the Metal layer's device is: its name, the feature sets it supports, the iOS version the
// process runs on, the sample counts and thread limits it reports, and which classes and messages
// the running system lacks. Tests set a profile before the device is made; a device keeps the
// profile it was made with. The default profile is a recent GPU on iOS 12.
#include <cstdint>
#include <string>
#include <vector>

struct MTLDeviceProfile
{
    std::string name = "Apple A11 GPU";
    // Bit n set: supportsFeatureSet: n answers true.
    uint32_t featureSets = 0xFFFFu;
    // major x 10000 + minor x 100 + patch.
    int osVersion = 120100;
    // Bit n set: supportsTextureSampleCount: n answers true (bit 1 always counts).
    uint32_t sampleCounts = (1u << 1) | (1u << 2) | (1u << 4);
    uint32_t maxThreadsPerThreadgroup[3] = {512, 512, 512};
    uint64_t recommendedMaxWorkingSetSize = 1536ull << 20;
    // When false, MTLCreateSystemDefaultDevice answers null.
    bool hasDevice = true;
    // Class names the system lacks (classNamed: answers null) and "Protocol.selector:" entries
    // it lacks (respondsToSelector: answers false), beyond what the OS version rules give.
    std::vector<std::string> missingClasses;
    std::vector<std::string> missingSelectors;
};

// The profile the next device is made with.
void MTLSetDeviceProfile(const MTLDeviceProfile& profile);
const MTLDeviceProfile& MTLGetDeviceProfile();
// Back to the default profile.
void MTLResetDeviceProfile();

// The running iOS version of the current profile (major x 10000 + minor x 100 + patch).
int MTLGetSystemOSVersion();
