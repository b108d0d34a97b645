/*
 * Supplies the constant lookup data of the legacy bridge. The generic button and axis usages are
 * generated from running numbers on the first request and then kept, while the named usages are
 * written out as one table per hand. Callers get references or pointers into this storage and
 * never own it.
 */
#include "Modules/XR/Subsystems/Input/XRLegacyUsageTable.h"
#include <string>
#include <vector>

namespace
{
struct GenericUsages
{
    // Both string vectors are complete before the first c_str() is taken, so no later push_back
    // can move the text those pointers refer to.
    GenericUsages()
    {
        for (uint32_t i = 0; i < kXRLegacyButtonCount; ++i)
            buttonNames.push_back("ButtonId" + std::to_string(i));
        // Button names count from 0 but axis names from 1: index 0 gives "AxisId1" and index 27
        // gives "AxisId28".
        for (uint32_t i = 0; i < kXRLegacyAxisCount; ++i)
            axisNames.push_back("AxisId" + std::to_string(i + 1));
        for (const std::string& name : buttonNames)
            buttons.emplace_back(name.c_str());
        for (const std::string& name : axisNames)
            axes.emplace_back(name.c_str());
    }
    std::vector<std::string> buttonNames;
    std::vector<std::string> axisNames;
    std::vector<XRInputUsageName> buttons;
    std::vector<XRInputUsageName> axes;
};

const GenericUsages& Generic()
{
    // Built once, on the first call, even if threads race for it; the references handed out stay
    // valid until program exit.
    static const GenericUsages usages;
    return usages;
}

constexpr uint32_t kBinary = kTevraXRInputFeatureTypeBinary;
constexpr uint32_t kAxis = kTevraXRInputFeatureTypeAxis1D;
constexpr uint32_t kAxis2 = kTevraXRInputFeatureTypeAxis2D;

#define XR_ENTRY(name, type, first, second, invert, weight) {XRInputUsageName(name), type, first, second, invert, weight}
// The type column decides what an index means: the 8 of "Trigger" is an axis, the 8 of
// "Primary2DAxisClick" a button. "2DAxisClick" and "2DAxisTouch" repeat the buttons of their
// "Primary" namesakes, so either spelling reaches the same button.
const XRLegacyUsageEntry kLeft[kXRLegacyUsageTableSize] = {
    XR_ENTRY("Primary2DAxis", kAxis2, 0, 1, true, 0.0f),
    XR_ENTRY("DPad", kAxis2, 5, 6, false, 0.0f),
    XR_ENTRY("Trigger", kAxis, 8, -1, false, -1.0f),
    XR_ENTRY("Grip", kAxis, 10, -1, false, 0.0f),
    XR_ENTRY("IndexTouch", kAxis, 12, -1, false, 0.0f),
    XR_ENTRY("ThumbTouch", kAxis, 14, -1, false, 0.0f),
    XR_ENTRY("Secondary2DAxis", kAxis2, 16, 17, true, 0.0f),
    XR_ENTRY("IndexFinger", kAxis, 20, -1, false, 0.0f),
    XR_ENTRY("MiddleFinger", kAxis, 22, -1, false, 0.0f),
    XR_ENTRY("RingFinger", kAxis, 24, -1, false, 0.0f),
    XR_ENTRY("PinkyFinger", kAxis, 26, -1, false, 0.0f),
    XR_ENTRY("PrimaryButton", kBinary, 2, -1, false, 0.0f),
    XR_ENTRY("PrimaryTouch", kBinary, 12, -1, false, 0.0f),
    XR_ENTRY("SecondaryButton", kBinary, 3, -1, false, 0.0f),
    XR_ENTRY("SecondaryTouch", kBinary, 13, -1, false, 0.0f),
    XR_ENTRY("GripButton", kBinary, 4, -1, false, 0.0f),
    XR_ENTRY("TriggerButton", kBinary, 14, -1, false, 0.0f),
    XR_ENTRY("MenuButton", kBinary, 6, -1, false, 0.0f),
    XR_ENTRY("Primary2DAxisClick", kBinary, 8, -1, false, 0.0f),
    XR_ENTRY("Primary2DAxisTouch", kBinary, 16, -1, false, 0.0f),
    XR_ENTRY("Thumbrest", kBinary, 18, -1, false, 0.0f),
    XR_ENTRY("2DAxisClick", kBinary, 8, -1, false, 0.0f),
    XR_ENTRY("2DAxisTouch", kBinary, 16, -1, false, 0.0f),
};
// Lists the same usages and types in the same order as kLeft. One-dimensional axes sit one above
// the left hand's (Grip 10 and 11), the primary and secondary buttons and touches two below
// (PrimaryButton 2 and 0), and "DPad" uses axes 5 and 6 for both hands. Trigger weights have
// opposite signs, so the hands pull the combined axis in opposite directions.
const XRLegacyUsageEntry kRight[kXRLegacyUsageTableSize] = {
    XR_ENTRY("Primary2DAxis", kAxis2, 3, 4, true, 0.0f),
    XR_ENTRY("DPad", kAxis2, 5, 6, false, 0.0f),
    XR_ENTRY("Trigger", kAxis, 9, -1, false, 1.0f),
    XR_ENTRY("Grip", kAxis, 11, -1, false, 0.0f),
    XR_ENTRY("IndexTouch", kAxis, 13, -1, false, 0.0f),
    XR_ENTRY("ThumbTouch", kAxis, 15, -1, false, 0.0f),
    XR_ENTRY("Secondary2DAxis", kAxis2, 18, 19, true, 0.0f),
    XR_ENTRY("IndexFinger", kAxis, 21, -1, false, 0.0f),
    XR_ENTRY("MiddleFinger", kAxis, 23, -1, false, 0.0f),
    XR_ENTRY("RingFinger", kAxis, 25, -1, false, 0.0f),
    XR_ENTRY("PinkyFinger", kAxis, 27, -1, false, 0.0f),
    XR_ENTRY("PrimaryButton", kBinary, 0, -1, false, 0.0f),
    XR_ENTRY("PrimaryTouch", kBinary, 10, -1, false, 0.0f),
    XR_ENTRY("SecondaryButton", kBinary, 1, -1, false, 0.0f),
    XR_ENTRY("SecondaryTouch", kBinary, 11, -1, false, 0.0f),
    XR_ENTRY("GripButton", kBinary, 5, -1, false, 0.0f),
    XR_ENTRY("TriggerButton", kBinary, 15, -1, false, 0.0f),
    XR_ENTRY("MenuButton", kBinary, 7, -1, false, 0.0f),
    XR_ENTRY("Primary2DAxisClick", kBinary, 9, -1, false, 0.0f),
    XR_ENTRY("Primary2DAxisTouch", kBinary, 17, -1, false, 0.0f),
    XR_ENTRY("Thumbrest", kBinary, 19, -1, false, 0.0f),
    XR_ENTRY("2DAxisClick", kBinary, 9, -1, false, 0.0f),
    XR_ENTRY("2DAxisTouch", kBinary, 17, -1, false, 0.0f),
};
#undef XR_ENTRY
} // namespace

const XRInputUsageName& GetXRLegacyButtonUsage(uint32_t button)
{
    // Not range-checked: the button must be below kXRLegacyButtonCount.
    return Generic().buttons[button];
}

const XRInputUsageName& GetXRLegacyAxisUsage(uint32_t axisIndex)
{
    // Takes the zero-based index, not the number in the name, and it must be below
    // kXRLegacyAxisCount.
    return Generic().axes[axisIndex];
}

// The tables have no end marker, so a caller must test for null and then read exactly
// kXRLegacyUsageTableSize entries.
const XRLegacyUsageEntry* GetXRLegacyUsageTable(uint32_t role)
{
    if (role == kTevraXRInputDeviceRoleLeftHanded)
        return kLeft;
    if (role == kTevraXRInputDeviceRoleRightHanded)
        return kRight;
    return nullptr;
}
