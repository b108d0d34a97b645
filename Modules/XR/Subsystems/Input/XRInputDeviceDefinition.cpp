/*
 * Builds up a device's description from checked input and gives each usage the hashed id by which
 * it is later found. Texts, roles and features are validated before anything is stored, so a
 * refused call leaves the old values in place. Setters answer 0 for success and 2 for refusal,
 * while the calls that add a feature answer its index or kXRInputInvalidFeatureIndex. That index
 * is the feature's position in the list, and it is also used to attach usages and to pick the
 * feature's offset in a device record.
 */
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include <cstring>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Modules/XR/XRLog.h"

namespace
{
const char kDefinitionSourceFile[] = "Modules/XR/Subsystems/Input/XRInputDeviceDefinition";

// strnlen stops at the limit, so an unterminated text is not read beyond it. A text must be
// shorter than kXRInputMaxTextLength to pass; an empty one does.
bool IsValidDefinitionText(const char* text)
{
    return text != nullptr && strnlen(text, kXRInputMaxTextLength) < kXRInputMaxTextLength;
}

void ReportDefinitionError(const char* message)
{
    LogXRMessage(kDefinitionSourceFile, "%s", message);
}
} // namespace

// Lookups compare these ids and not the names, so definitions and queries must hash with the same
// seed and the same length, without the NUL.
uint32_t XRInputUsageId(const char* name, size_t length)
{
    return XXH32(name, length, 0x8F37154Bu);
}

XRInputFeature::XRInputFeature() : name(kMemVR), usages(kMemVR) {}

// Used to check that a value fits in the state block. An axis takes four bytes per component, so
// Axis2D needs 8 and a rotation, with four components, 16. A type that falls to the default counts
// as 0 bytes, leaving only its offset to be checked.
uint32_t GetXRInputFeatureStateSize(const XRInputFeature& feature)
{
    switch (feature.featureType)
    {
        // AddCustomFeature is what fills this in; a feature set to the custom type by hand would
        // still carry the 0xFFFFFFFF default.
        case kTevraXRInputFeatureTypeCustom: return feature.customSize;
        case kTevraXRInputFeatureTypeBinary: return 1;
        case kTevraXRInputFeatureTypeDiscreteStates: return 4;
        case kTevraXRInputFeatureTypeAxis1D: return 4;
        case kTevraXRInputFeatureTypeAxis2D: return 8;
        case kTevraXRInputFeatureTypeAxis3D: return 12;
        case kTevraXRInputFeatureTypeRotation: return 16;
        default: return 0;
    }
}

TevraXRInputDeviceDefinition::TevraXRInputDeviceDefinition()
    : manufacturer(kMemVR), serialNumber(kMemVR), features(kMemVR)
{
}

// Rebuilds the texts under this definition's own memory label and copies the features with their
// usages, so an index valid in the record is valid here too.
TevraXRInputDeviceDefinition::TevraXRInputDeviceDefinition(const XRInputDeviceRecord& record)
    : name(record.definition.name, kMemVR), manufacturer(record.definition.manufacturer, kMemVR),
      serialNumber(record.definition.serialNumber, kMemVR), role(record.definition.role),
      canQueryForDeviceStateAtTime(false), deviceId(record.definition.deviceId), features(record.definition.features)
{
}

uint32_t TevraXRInputDeviceDefinition::SetName(const char* text)
{
    if (!IsValidDefinitionText(text))
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid.");
        return 2;
    }
    name = text;
    return 0;
}

uint32_t TevraXRInputDeviceDefinition::SetRole(uint32_t value)
{
    // The value is unsigned, so one comparison covers the range; the count itself is already out
    // of range.
    if (value >= kTevraXRInputDeviceRoleCount)
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See "
               "TevraXRInputDeviceRole.");
        return 2;
    }
    role = value;
    return 0;
}

uint32_t TevraXRInputDeviceDefinition::SetManufacturer(const char* text)
{
    if (!IsValidDefinitionText(text))
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid.");
        return 2;
    }
    manufacturer = text;
    return 0;
}

uint32_t TevraXRInputDeviceDefinition::SetSerialNumber(const char* text)
{
    if (!IsValidDefinitionText(text))
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid.");
        return 2;
    }
    serialNumber = text;
    return 0;
}

uint32_t TevraXRInputDeviceDefinition::SetCanQueryForDeviceStateAtTime(bool canQuery)
{
    canQueryForDeviceStateAtTime = canQuery;
    return 0;
}

// A linear, case-sensitive search. The text must be non-null and terminated, which is why both add
// methods validate it before calling this.
uint32_t TevraXRInputDeviceDefinition::FindFeatureByName(const char* text) const
{
    for (size_t i = 0; i < features.size(); ++i)
        if (strcmp(features[i].name.c_str(), text) == 0)
            return static_cast<uint32_t>(i);
    return kXRInputInvalidFeatureIndex;
}

uint32_t TevraXRInputDeviceDefinition::AddFeature(const char* text, uint32_t featureType)
{
    // A custom feature needs a byte size, which this call has no parameter for.
    if (featureType == kTevraXRInputFeatureTypeCustom)
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was custom, please use "
               "AddCustomFeature.");
        return kXRInputInvalidFeatureIndex;
    }
    if (featureType == kTevraXRInputFeatureTypeInvalid)
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of range. See "
               "TevraXRInputFeatureType.");
        return kXRInputInvalidFeatureIndex;
    }
    if (!IsValidDefinitionText(text))
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid.");
        return kXRInputInvalidFeatureIndex;
    }
    // Features are found by name on the script side and in the device's description: a second
    // feature of the same name could never be told apart from the first.
    if (FindFeatureByName(text) != kXRInputInvalidFeatureIndex)
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. A feature of that name already "
               "exists.");
        return kXRInputInvalidFeatureIndex;
    }
    // Appending comes after every check, so a refusal adds no half-filled entry. The reference is
    // good only until the next append, which may move the list.
    XRInputFeature& feature = features.emplace_back();
    feature.name = text;
    feature.featureType = featureType;
    return static_cast<uint32_t>(features.size() - 1);
}

uint32_t TevraXRInputDeviceDefinition::AddCustomFeature(const char* text, uint32_t sizeInBytes)
{
    // The limit itself is allowed, and so is a size of 0.
    if (sizeInBytes > kXRInputMaxCustomFeatureSize)
    {
        LogXRMessage(kDefinitionSourceFile,
                     "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was too big, max size "
                     "is %i bytes.",
                     static_cast<int>(kXRInputMaxCustomFeatureSize));
        return kXRInputInvalidFeatureIndex;
    }
    if (!IsValidDefinitionText(text))
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. The name was invalid.");
        return kXRInputInvalidFeatureIndex;
    }
    if (FindFeatureByName(text) != kXRInputInvalidFeatureIndex)
    {
        ReportDefinitionError("XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. A feature of that name already "
               "exists.");
        return kXRInputInvalidFeatureIndex;
    }
    XRInputFeature& feature = features.emplace_back();
    feature.name = text;
    feature.featureType = kTevraXRInputFeatureTypeCustom;
    // GetXRInputFeatureStateSize returns this figure unchanged for the feature.
    feature.customSize = sizeInBytes;
    return static_cast<uint32_t>(features.size() - 1);
}

// The result speaks for the feature alone: it stays in the list, and its index is returned, even
// when the usage is refused.
uint32_t TevraXRInputDeviceDefinition::AddFeatureWithUsage(const char* text, uint32_t featureType, const char* usage)
{
    const uint32_t index = AddFeature(text, featureType);
    if (index != kXRInputInvalidFeatureIndex)
        AddFeatureUsage(index, usage);
    return index;
}

uint32_t TevraXRInputDeviceDefinition::AddFeatureUsage(uint32_t featureIndex, const char* usage)
{
    if (featureIndex >= features.size())
        return 2;
    // A usage is matched by its id only; a null or overlong name would hash bytes nobody gave.
    if (!IsValidDefinitionText(usage))
        return 2;
    // Usages are appended, so one feature can carry several and be found by each of them.
    XRInputFeatureUsage& entry = features[featureIndex].usages.emplace_back();
    entry.name = core::string(usage, kMemVR);
    // XRInputUsageName hashes with strlen as well, so the same text gives the same id on both
    // sides.
    entry.id = XRInputUsageId(usage, strlen(usage));
    return 0;
}
