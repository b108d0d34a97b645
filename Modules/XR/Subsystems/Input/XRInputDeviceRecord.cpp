/*
 * Finds a device's features by usage and reads their current values out of its raw state block. A
 * caller turns a usage into a feature index, then passes that index to the reader for the expected
 * type. The readers share one helper that checks type, offset and size on each read, and they
 * return false when a check fails. ValidateXRInputDeviceState applies the same bounds to all
 * features at once and logs the first one that does not fit.
 */
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include <cstring>
#include "Modules/XR/XRLog.h"

namespace
{
// The feature's value bytes when they lie wholly inside the state block, else null.
const uint8_t* FeatureValue(const XRInputDeviceRecord& record, uint32_t featureIndex, uint32_t type, uint32_t size)
{
    const auto& features = record.definition.features;
    // The type must match exactly, so asking for a float from a binary feature fails and its bytes
    // are not reinterpreted.
    if (featureIndex >= features.size() || features[featureIndex].featureType != type)
        return nullptr;
    if (featureIndex >= record.featureOffsetCount || record.featureOffsets == nullptr || record.stateBlock == nullptr)
        return nullptr;
    const uint32_t offset = record.featureOffsets[featureIndex];
    // Offset is tested first so the subtraction cannot wrap, and offset + size, which could, is
    // avoided. In a 10-byte block a 4-byte value fits at offset 6 but not at 8, where 2 bytes
    // remain.
    if (offset > record.stateSize || record.stateSize - offset < size)
        return nullptr;
    return record.stateBlock + offset;
}
} // namespace

// Hashes the text once so that repeated lookups can reuse the id. The text must not be null, as
// strlen reads it.
XRInputUsageName::XRInputUsageName(const char* text) : name(text), id(XRInputUsageId(text, strlen(text))) {}

uint32_t FindFeatureByUsage(const XRInputDeviceRecord& record, const XRInputUsageName& usage)
{
    const auto& features = record.definition.features;
    // The first feature in definition order wins when several carry the same usage.
    for (size_t i = 0; i < features.size(); ++i)
        for (const XRInputFeatureUsage& entry : features[i].usages)
            if (entry.id == usage.id)
                return static_cast<uint32_t>(i);
    return kXRInputInvalidFeatureIndex;
}

uint32_t FindFeatureByUsage(const XRInputDeviceRecord& record, const char* usage)
{
    // Hashes the text on every call; for repeated queries, keep an XRInputUsageName and use the
    // other overload.
    return FindFeatureByUsage(record, XRInputUsageName(usage));
}

uint32_t GetFeatureType(const XRInputDeviceRecord& record, uint32_t featureIndex)
{
    if (featureIndex >= record.definition.features.size())
        return kTevraXRInputFeatureTypeInvalid;
    return record.definition.features[featureIndex].featureType;
}

bool ReadFeatureBool(const XRInputDeviceRecord& record, uint32_t featureIndex, bool& value)
{
    // On failure value is left untouched, so a default set by the caller survives; the other
    // readers behave alike.
    const uint8_t* bytes = FeatureValue(record, featureIndex, kTevraXRInputFeatureTypeBinary, 1);
    if (bytes == nullptr)
        return false;
    value = *bytes != 0;
    return true;
}

bool ReadFeatureFloat(const XRInputDeviceRecord& record, uint32_t featureIndex, float& value)
{
    const uint8_t* bytes = FeatureValue(record, featureIndex, kTevraXRInputFeatureTypeAxis1D, 4);
    if (bytes == nullptr)
        return false;
    // Nothing requires an offset to be a multiple of four, so the bytes are copied and not read
    // through a float pointer.
    memcpy(&value, bytes, sizeof(float));
    return true;
}

bool ReadFeatureVector2(const XRInputDeviceRecord& record, uint32_t featureIndex, float& x, float& y)
{
    const uint8_t* bytes = FeatureValue(record, featureIndex, kTevraXRInputFeatureTypeAxis2D, 8);
    if (bytes == nullptr)
        return false;
    memcpy(&x, bytes, sizeof(float));
    memcpy(&y, bytes + sizeof(float), sizeof(float));
    return true;
}

bool ValidateXRInputDeviceState(const XRInputDeviceRecord& record)
{
    const auto& features = record.definition.features;
    // Without features there is nothing to read, so the block and the offsets are not looked at.
    if (features.empty())
        return true;
    // Spare offsets are accepted and ignored; too few would leave some feature without one.
    if (record.featureOffsetCount < features.size() || record.featureOffsets == nullptr)
    {
        LogXRMessage("Modules/XR/Subsystems/Input/XRInputRegistry",
                     "XRInput Plugin SDK: XRInputRegistry::AddDevice Failed. Device '%s' has %u features but %u state "
                     "offsets.",
                     record.definition.name.c_str(), static_cast<unsigned>(features.size()),
                     record.featureOffsetCount);
        return false;
    }
    for (size_t i = 0; i < features.size(); ++i)
    {
        const uint32_t offset = record.featureOffsets[i];
        const uint32_t size = GetXRInputFeatureStateSize(features[i]);
        // A null block passes only with a state size of 0, and then only for zero-size features at
        // offset 0: a binary feature there needs 1 byte of 0 and is refused. Overlapping features
        // are not rejected, since each is checked on its own.
        if ((record.stateBlock == nullptr && record.stateSize != 0) || offset > record.stateSize ||
            record.stateSize - offset < size || (size != 0 && record.stateBlock == nullptr))
        {
            LogXRMessage("Modules/XR/Subsystems/Input/XRInputRegistry",
                         "XRInput Plugin SDK: XRInputRegistry::AddDevice Failed. The state block of device '%s' is "
                         "shorter than its features (feature '%s' needs %u bytes at offset %u of %u).",
                         record.definition.name.c_str(), features[i].name.c_str(), size, offset, record.stateSize);
            return false;
        }
    }
    return true;
}
