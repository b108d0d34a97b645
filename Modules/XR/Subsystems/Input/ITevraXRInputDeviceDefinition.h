#pragma once
// What an XR input plug-in sees of a device definition while it describes a device: nine
// operations, in this order, each answering 0 for success (or a feature index) and logging a
// message beginning "XRInput Plugin SDK: " when it refuses. Texts are NUL-terminated UTF-8 of at
// most 127 bytes. The engine owns the definition; the table has no destructor.
//
//   ITevraXRInputDeviceDefinition* definition = input->GetDeviceDefinition(record);
//   definition->SetName("Controller (Left)");
//   definition->SetRole(kTevraXRInputDeviceRoleLeftHanded);
//   uint32_t trigger = definition->AddFeatureWithUsage("Trigger", kTevraXRInputFeatureTypeAxis1D, "Trigger");
#include <cstdint>

// Device roles (0 to 7).
enum TevraXRInputDeviceRole : uint32_t
{
    kTevraXRInputDeviceRoleUnknown = 0,
    kTevraXRInputDeviceRoleGeneric = 1, // a headset: eyes, head, camera
    kTevraXRInputDeviceRoleLeftHanded = 2,
    kTevraXRInputDeviceRoleRightHanded = 3,
    kTevraXRInputDeviceRoleGameController = 4,
    kTevraXRInputDeviceRoleTrackingReference = 5,
    kTevraXRInputDeviceRoleHardwareTracker = 6,
    kTevraXRInputDeviceRoleLegacyController = 7,
    kTevraXRInputDeviceRoleCount = 8,
};

// Feature types and the bytes their value takes in the state block.
enum TevraXRInputFeatureType : uint32_t
{
    kTevraXRInputFeatureTypeCustom = 0,         // its custom size
    kTevraXRInputFeatureTypeBinary = 1,         // one byte, pressed when not 0
    kTevraXRInputFeatureTypeDiscreteStates = 2, // a 32-bit unsigned number
    kTevraXRInputFeatureTypeAxis1D = 3,         // a 32-bit float
    kTevraXRInputFeatureTypeAxis2D = 4,         // two 32-bit floats, x then y
    kTevraXRInputFeatureTypeAxis3D = 5,         // three 32-bit floats
    kTevraXRInputFeatureTypeRotation = 6,       // a quaternion: four 32-bit floats x, y, z, w
    kTevraXRInputFeatureTypeInvalid = 0xFFFFFFFFu,
};

enum : uint32_t
{
    kXRInputInvalidFeatureIndex = 0xFFFFFFFFu,
    kXRInputMaxTextLength = 128, // a text of this many bytes or more is refused
    kXRInputMaxCustomFeatureSize = 128,
};

class ITevraXRInputDeviceDefinition
{
public:
    virtual uint32_t SetName(const char* name) = 0;
    virtual uint32_t SetRole(uint32_t role) = 0;
    virtual uint32_t SetManufacturer(const char* manufacturer) = 0;
    virtual uint32_t SetSerialNumber(const char* serialNumber) = 0;
    virtual uint32_t SetCanQueryForDeviceStateAtTime(bool canQuery) = 0;
    // The new feature's index, or kXRInputInvalidFeatureIndex.
    virtual uint32_t AddFeature(const char* name, uint32_t featureType) = 0;
    virtual uint32_t AddCustomFeature(const char* name, uint32_t sizeInBytes) = 0;
    virtual uint32_t AddFeatureWithUsage(const char* name, uint32_t featureType, const char* usage) = 0;
    // 0, or 2 for an index that names no feature.
    virtual uint32_t AddFeatureUsage(uint32_t featureIndex, const char* usage) = 0;

protected:
    ITevraXRInputDeviceDefinition() = default;
    ~ITevraXRInputDeviceDefinition() = default;
    ITevraXRInputDeviceDefinition(const ITevraXRInputDeviceDefinition&) = default;
    ITevraXRInputDeviceDefinition& operator=(const ITevraXRInputDeviceDefinition&) = default;
};
