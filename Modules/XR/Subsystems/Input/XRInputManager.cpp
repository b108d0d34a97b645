/*
 * Feeds XR device state into the legacy input manager. Connecting a device builds a list of
 * mappings from its features to joystick buttons and axes; each dynamic update reads the features
 * through those mappings and writes them to the device's own joystick. Buttons are also merged
 * over the devices into a two-slot state table, whose changes drive the keys of joystick 0.
 * Weighted triggers are summed over the devices and written last, as one shared axis.
 */
#include "Modules/XR/Subsystems/Input/XRInputManager.h"
#include <algorithm>
#include <cstring>
#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Modules/XR/Subsystems/Input/XRLegacyUsageTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/PlayerLoop.h"

XRInputManager::XRInputManager() : m_Devices(kMemVR)
{
    // With 0xFF in both slots, the first reading of a button counts as a change whether it is
    // pressed or not.
    memset(m_ButtonState, 0xFF, sizeof(m_ButtonState));
    CatchUpConnectedDevices();
}

void XRInputManager::OnReset()
{
    m_Frame = 0;
    memset(m_ButtonState, 0xFF, sizeof(m_ButtonState));
}

void XRInputManager::OnDeviceConnected(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return;
    dynamic_array<XRJoystickMapping> mappings(kMemVR);
    for (uint32_t button = 0; button < kXRLegacyButtonCount; ++button)
    {
        const uint32_t feature = FindFeatureByUsage(*record, GetXRLegacyButtonUsage(button));
        if (feature != kXRInputInvalidFeatureIndex && GetFeatureType(*record, feature) == kTevraXRInputFeatureTypeBinary)
            mappings.push_back(XRJoystickMapping{feature, kTevraXRInputFeatureTypeBinary, static_cast<int32_t>(button),
                                                 -1, false, 0.0f});
    }
    for (uint32_t axis = 0; axis < kXRLegacyAxisCount; ++axis)
    {
        const uint32_t feature = FindFeatureByUsage(*record, GetXRLegacyAxisUsage(axis));
        if (feature == kXRInputInvalidFeatureIndex)
            continue;
        const uint32_t type = GetFeatureType(*record, feature);
        if (type != kTevraXRInputFeatureTypeAxis1D && type != kTevraXRInputFeatureTypeAxis2D)
            continue;
        // A two-axis feature found at axis n also takes n + 1 for its y value: at axis 0 it fills
        // 0 and 1. At the last axis there is no room, and -1 drops y.
        const int32_t second =
            type == kTevraXRInputFeatureTypeAxis2D && axis + 1 < kXRLegacyAxisCount ? static_cast<int32_t>(axis + 1) : -1;
        mappings.push_back(XRJoystickMapping{feature, type, static_cast<int32_t>(axis), second, false, 0.0f});
    }
    if (const XRLegacyUsageEntry* table = GetXRLegacyUsageTable(record->definition.role))
    {
        // The role's table may map a feature that the loops above already mapped; mappings run in
        // list order, so the later write to an axis wins. A binary entry's firstIndex must be
        // below 20, as it indexes m_ButtonState.
        for (uint32_t i = 0; i < kXRLegacyUsageTableSize; ++i)
        {
            const XRLegacyUsageEntry& entry = table[i];
            const uint32_t feature = FindFeatureByUsage(*record, entry.usage);
            if (feature != kXRInputInvalidFeatureIndex && GetFeatureType(*record, feature) == entry.featureType)
                mappings.push_back(XRJoystickMapping{feature, entry.featureType, entry.firstIndex, entry.secondAxis,
                                                     entry.invertSecondAxis, entry.weight});
        }
    }
    if (mappings.empty())
        return;
    XRJoystickDevice& device = m_Devices.emplace_back();
    device.deviceId = record->definition.deviceId;
    // The pointer is kept and read on later updates, so the record must live until the disconnect.
    device.record = record;
    device.mappings = mappings;
    const char* name = record->definition.name.c_str();
    JoystickNames::IndexOf(name, true);
    JoystickNames::SetValue(name, 1);
}

void XRInputManager::OnDeviceDisconnected(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return;
    for (size_t i = 0; i < m_Devices.size(); ++i)
    {
        if (m_Devices[i].deviceId == record->definition.deviceId)
        {
            JoystickNames::SetValue(m_Devices[i].record->definition.name.c_str(), 0);
            m_Devices.erase(m_Devices.begin() + i);
            return;
        }
    }
}

void XRInputManager::OnUpdate(uint32_t updateType)
{
    if (updateType != kXRInputUpdateDynamic || m_Devices.empty())
        return;
    InputManager* input = GetInputManagerPtr();
    // The two slots alternate: with m_Frame 0 this update writes slot 0 and compares it with slot
    // 1, then the flip at the end swaps their roles.
    const uint8_t current = m_Frame;
    const uint8_t previous = m_Frame ^ 1;
    for (uint32_t button = 0; button < kXRLegacyButtonCount; ++button)
        m_ButtonState[button][current] = 0xFF;

    float triggerSum = 0.0f;
    bool weighted = false;
    for (const XRJoystickDevice& device : m_Devices)
    {
        const XRInputDeviceRecord& record = *device.record;
        const char* name = record.definition.name.c_str();
        // Device rows start at 1 because the button keys of row 0 carry the state merged over the
        // devices.
        const int row = JoystickNames::IndexOf(name, true) + 1;
        JoystickNames::SetValue(name, 1);
        for (const XRJoystickMapping& mapping : device.mappings)
        {
            if (mapping.featureType == kTevraXRInputFeatureTypeAxis2D)
            {
                float x = 0.0f;
                float y = 0.0f;
                if (!ReadFeatureVector2(record, mapping.featureIndex, x, y) || input == nullptr)
                    continue;
                input->SetJoystickAxis(row, mapping.firstIndex, x);
                if (mapping.secondAxis >= 0)
                    input->SetJoystickAxis(row, mapping.secondAxis, mapping.invertSecondAxis ? -y : y);
            }
            else if (mapping.featureType == kTevraXRInputFeatureTypeAxis1D)
            {
                float value = 0.0f;
                if (!ReadFeatureFloat(record, mapping.featureIndex, value))
                    continue;
                if (input != nullptr)
                    input->SetJoystickAxis(row, mapping.firstIndex, value);
                if (mapping.weight != 0.0f)
                {
                    // With weights -1 and 1 and values 0.25 and 1.0 the sum is 0.75. A mapping of
                    // weight 0 stays out of it.
                    triggerSum += mapping.weight * value;
                    weighted = true;
                }
            }
            else if (mapping.featureType == kTevraXRInputFeatureTypeBinary)
            {
                bool pressed = false;
                if (!ReadFeatureBool(record, mapping.featureIndex, pressed))
                    continue;
                if (input != nullptr)
                    input->SetKeyState(JoystickButtonToKey(row, mapping.firstIndex), pressed);
                uint8_t& state = m_ButtonState[mapping.firstIndex][current];
                // The first reading replaces 0xFF and later ones are OR-ed in: released then
                // pressed gives 0, then 0 | 1 = 1. OR-ing straight into 0xFF would leave 0xFF,
                // which does not count as pressed.
                state = state == 0xFF ? static_cast<uint8_t>(pressed) : static_cast<uint8_t>(state | pressed);
            }
        }
    }
    if (weighted && input != nullptr)
    {
        const float combined = std::clamp(triggerSum, -1.0f, 1.0f);
        // This runs after the device loop because that loop may have written axis 2 itself, and
        // the combined value has to be the last one.
        for (const XRJoystickDevice& device : m_Devices)
            input->SetJoystickAxis(JoystickNames::IndexOf(device.record->definition.name.c_str(), true) + 1, 2,
                                   combined);
    }
    if (input != nullptr)
    {
        // Keys of row 0 are sent on a change alone. A button that loses its value goes from 1 to
        // 0xFF, which differs and is not 1, so the key is released.
        for (uint32_t button = 0; button < kXRLegacyButtonCount; ++button)
            if (m_ButtonState[button][current] != m_ButtonState[button][previous])
                input->SetKeyState(JoystickButtonToKey(0, static_cast<int>(button)), m_ButtonState[button][current] == 1);
        // Outside play the input manager's frame does not run; the joysticks are combined here.
        if (!IsWorldPlayingThisFrame())
            input->Process();
    }
    m_Frame = previous;
}
