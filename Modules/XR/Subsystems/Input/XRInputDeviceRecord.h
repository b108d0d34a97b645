#pragma once
// What the registry and its listeners receive of a device: its definition and the description of
// its state block (one byte offset per feature, the block and its size). The subsystem owns the
// record and keeps it alive while the device is connected.
//
//   uint32_t trigger = FindFeatureByUsage(record, "Trigger");
//   float value;
//   if (ReadFeatureFloat(record, trigger, value)) ...
#include <cstdint>
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"

struct XRInputDeviceRecord
{
    TevraXRInputDeviceDefinition definition;
    uint32_t featureOffsetCount = 0;
    const uint32_t* featureOffsets = nullptr;
    const uint8_t* stateBlock = nullptr;
    uint32_t stateSize = 0;
};

// A usage name with its id, computed once.
struct XRInputUsageName
{
    explicit XRInputUsageName(const char* text);
    const char* name;
    uint32_t id;
};

// The first feature, in feature order, with a usage of that id, or kXRInputInvalidFeatureIndex.
uint32_t FindFeatureByUsage(const XRInputDeviceRecord& record, const XRInputUsageName& usage);
uint32_t FindFeatureByUsage(const XRInputDeviceRecord& record, const char* usage);
uint32_t GetFeatureType(const XRInputDeviceRecord& record, uint32_t featureIndex);

// True, with the value, when the feature exists, has the type asked for, has an offset and its
// value lies wholly inside the state block.
bool ReadFeatureBool(const XRInputDeviceRecord& record, uint32_t featureIndex, bool& value);
bool ReadFeatureFloat(const XRInputDeviceRecord& record, uint32_t featureIndex, float& value);
bool ReadFeatureVector2(const XRInputDeviceRecord& record, uint32_t featureIndex, float& x, float& y);

// Whether the state layout covers every feature: an offset for each, each value wholly inside a
// block that is present. Logs the refusal.
bool ValidateXRInputDeviceState(const XRInputDeviceRecord& record);
