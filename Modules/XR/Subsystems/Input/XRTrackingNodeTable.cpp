/*
 * Expands ten short macro lines into one static array that lives until program exit, and names the
 * node types that have a display name. The connect code scans all rows in order, so row order is
 * also the order in which a device's nodes are created.
 */
#include "Modules/XR/Subsystems/Input/XRTrackingNodeTable.h"

namespace
{
// Adjacent string literals join, so the prefix "LeftEye" gives "LeftEyePosition",
// "LeftEyeRotation" and so on. The names must stay in the order of XRTrackingNodeUsage, which
// indexes them.
#define XR_NODE_ROW(role, prefix, node)                                                                     \
    {                                                                                                       \
        role,                                                                                               \
            {XRInputUsageName(prefix "Position"), XRInputUsageName(prefix "Rotation"),                      \
             XRInputUsageName(prefix "Velocity"), XRInputUsageName(prefix "AngularVelocity"),               \
             XRInputUsageName(prefix "Acceleration"), XRInputUsageName(prefix "AngularAcceleration")},      \
            node                                                                                            \
    }

const XRTrackingNodeRow* BuildTable()
{
    // "CenterEye" and "Camera" share node type 2, so a device with both rotations yields two nodes
    // of that type.
    static const XRTrackingNodeRow rows[kXRTrackingNodeRowCount] = {
        XR_NODE_ROW(1, "LeftEye", 0),  XR_NODE_ROW(1, "RightEye", 1), XR_NODE_ROW(1, "CenterEye", 2),
        XR_NODE_ROW(1, "Camera", 2),   XR_NODE_ROW(1, "Device", 3),   XR_NODE_ROW(2, "Device", 4),
        XR_NODE_ROW(3, "Device", 5),   XR_NODE_ROW(4, "Device", 6),   XR_NODE_ROW(5, "Device", 7),
        XR_NODE_ROW(6, "Device", 8),
    };
    return rows;
}
#undef XR_NODE_ROW
} // namespace

const XRTrackingNodeRow* GetXRTrackingNodeTable()
{
    static const XRTrackingNodeRow* table = BuildTable();
    return table;
}

const char* GetXRTrackingNodeTypeName(uint32_t nodeType)
{
    static const char* const names[] = {"Left Eye", "Right Eye", "Center Eye", "Head"};
    return nodeType < 4 ? names[nodeType] : nullptr;
}
