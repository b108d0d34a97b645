#pragma once
// Which tracked nodes a device yields: ten rows, each a device role, the six usage names that
// carry a node's position, rotation, velocity, angular velocity, acceleration and angular
// acceleration, and the node type. A device yields a node for every row of its role whose
// rotation usage it carries.
#include <cstdint>
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"

enum XRTrackingNodeUsage
{
    kXRNodePosition,
    kXRNodeRotation,
    kXRNodeVelocity,
    kXRNodeAngularVelocity,
    kXRNodeAcceleration,
    kXRNodeAngularAcceleration,
    kXRNodeUsageCount
};

struct XRTrackingNodeRow
{
    uint32_t role;
    XRInputUsageName usages[kXRNodeUsageCount];
    uint32_t nodeType;
};

inline constexpr uint32_t kXRTrackingNodeRowCount = 10;
const XRTrackingNodeRow* GetXRTrackingNodeTable();
// "Left Eye", "Right Eye", "Center Eye", "Head" for node types 0 to 3; null above.
const char* GetXRTrackingNodeTypeName(uint32_t nodeType);
