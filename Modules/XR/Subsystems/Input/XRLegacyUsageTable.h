#pragma once
// The usages the legacy input bridge maps to joystick buttons and axes: the generic
// "ButtonId0".."ButtonId19" and "AxisId1".."AxisId28", and one table of 23 named usages for each
// of the roles 2 (left hand) and 3 (right hand).
#include <cstdint>
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"

struct XRLegacyUsageEntry
{
    XRInputUsageName usage;
    uint32_t featureType;
    int32_t firstIndex;
    int32_t secondAxis; // -1 when none
    bool invertSecondAxis;
    float weight; // share in the combined trigger axis
};

inline constexpr uint32_t kXRLegacyButtonCount = 20;
inline constexpr uint32_t kXRLegacyAxisCount = 28;
inline constexpr uint32_t kXRLegacyUsageTableSize = 23;

// Button N's usage, and the usage of axis index i ("AxisId" i + 1).
const XRInputUsageName& GetXRLegacyButtonUsage(uint32_t button);
const XRInputUsageName& GetXRLegacyAxisUsage(uint32_t axisIndex);
// The table of role 2 or 3; null for another role.
const XRLegacyUsageEntry* GetXRLegacyUsageTable(uint32_t role);
