// Provisioning profiles: the XML property list inside an envelope of other bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Platform/Foundation/NSPropertyList.h"
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"

// Runs the same bytes through the XML property-list reader, whose outcome is ignored, and then the
// install-mode lookup, whose answer must be a known mode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    NSPropertyListValue value;
    std::string error;
    NSPropertyListFromXML(text, size, value, error);
    const int32_t mode = InstallModeFromProvisioningProfile(text, size);
    // Store and Enterprise serve as the lowest and highest modes; one numbered outside them would
    // trap here.
    if (mode < ApplicationInfo::kInstallModeStore || mode > ApplicationInfo::kInstallModeEnterprise)
        __builtin_trap();
    return 0;
}
