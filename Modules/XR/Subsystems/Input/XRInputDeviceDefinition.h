#pragma once
// The engine's device definition: what a plug-in fills through ITevraXRInputDeviceDefinition
// (name, manufacturer, serial number, role, the can-query flag, the device id and the features
// with their usages). Every operation checks its input and refuses with a logged message,
// leaving the definition unchanged.
#include <cstdint>
#include "Modules/XR/Subsystems/Input/ITevraXRInputDeviceDefinition.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

struct XRInputDeviceRecord;

// The xxHash-32 of the usage name's bytes (no terminating NUL), seed 0x8F37154B.
uint32_t XRInputUsageId(const char* name, size_t length);

struct XRInputFeatureUsage
{
    core::string name;
    uint32_t id = 0;
};

struct XRInputFeature
{
    XRInputFeature();
    core::string name;
    uint32_t featureType = kTevraXRInputFeatureTypeInvalid;
    dynamic_array<XRInputFeatureUsage> usages;
    uint32_t customSize = 0xFFFFFFFFu; // set for custom features only
};

// The bytes a feature's value takes in the state block; 0 for types whose size is not known.
uint32_t GetXRInputFeatureStateSize(const XRInputFeature& feature);

class TevraXRInputDeviceDefinition final : public ITevraXRInputDeviceDefinition
{
public:
    TevraXRInputDeviceDefinition();
    TevraXRInputDeviceDefinition(const TevraXRInputDeviceDefinition& other) = default;
    TevraXRInputDeviceDefinition& operator=(const TevraXRInputDeviceDefinition& other) = default;
    // The copy kept of a device that went away: its texts, role, id and features; it cannot be
    // queried for its state at a time.
    explicit TevraXRInputDeviceDefinition(const XRInputDeviceRecord& record);
    ~TevraXRInputDeviceDefinition() = default;

    uint32_t SetName(const char* name) override;
    uint32_t SetRole(uint32_t role) override;
    uint32_t SetManufacturer(const char* manufacturer) override;
    uint32_t SetSerialNumber(const char* serialNumber) override;
    uint32_t SetCanQueryForDeviceStateAtTime(bool canQuery) override;
    uint32_t AddFeature(const char* name, uint32_t featureType) override;
    uint32_t AddCustomFeature(const char* name, uint32_t sizeInBytes) override;
    uint32_t AddFeatureWithUsage(const char* name, uint32_t featureType, const char* usage) override;
    uint32_t AddFeatureUsage(uint32_t featureIndex, const char* usage) override;

    // The index of the feature of that name, or kXRInputInvalidFeatureIndex.
    uint32_t FindFeatureByName(const char* name) const;

    core::string name;
    core::string manufacturer;
    core::string serialNumber;
    uint32_t role = kTevraXRInputDeviceRoleUnknown;
    bool canQueryForDeviceStateAtTime = false;
    uint64_t deviceId = 0;
    dynamic_array<XRInputFeature> features;
};
