/*
 * Checks the rules for filling in a device definition and for reading feature values out of a
 * state block. The setters and AddFeatureUsage return a status, 0 for success and 2 for the
 * refusals tried here, while the methods that add a feature return its index or
 * kXRInputInvalidFeatureIndex. A refused call has to leave the definition as it was, and
 * LogCapture collects the message it logs. The last test fills in a record by hand so that type,
 * offset and block size can be made wrong one at a time.
 */
#include <gtest/gtest.h>
#include <string>
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Common start of the expected log texts; the tests append the method name and the reason to it.
const char kPrefix[] = "XRInput Plugin SDK: XRInputDeviceDefinition::";

TEST(XRInputDeviceDefinition, TextsUpTo127BytesAreTakenLongerOrNullAreRefused)
{
    // Pairs a setter with the field it fills, both as pointers to members, so that one loop
    // applies the same checks to all three. Another text setter with the same limit would need
    // just one more row.
    struct Case
    {
        uint32_t (TevraXRInputDeviceDefinition::*set)(const char*);
        core::string TevraXRInputDeviceDefinition::*field;
        const char* message;
    };
    const Case cases[] = {
        {&TevraXRInputDeviceDefinition::SetName, &TevraXRInputDeviceDefinition::name,
         "SetName Failed. deviceName was invalid."},
        {&TevraXRInputDeviceDefinition::SetManufacturer, &TevraXRInputDeviceDefinition::manufacturer,
         "SetManufacturer Failed. manufacturer was invalid."},
        {&TevraXRInputDeviceDefinition::SetSerialNumber, &TevraXRInputDeviceDefinition::serialNumber,
         "SetSerialNumber Failed. serialNumber was invalid."},
    };
    // 127 characters and the terminating null make 128 bytes, and one character more is refused.
    // The strings use different letters so that a shortened copy of the long one would show up in
    // the field.
    const std::string longest(127, 'a');
    const std::string tooLong(128, 'b');
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.message);
        TevraXRInputDeviceDefinition definition;
        LogCapture capture;
        EXPECT_EQ((definition.*test.set)(longest.c_str()), 0u);
        EXPECT_EQ(std::string((definition.*test.field).c_str()), longest);
        EXPECT_EQ(capture.Text(), "");
        // The cast gives both list elements the same type, which the compiler needs to deduce the
        // type of the braced list.
        for (const char* bad : {tooLong.c_str(), static_cast<const char*>(nullptr)})
        {
            // Without this, the message logged for the long text would also satisfy the check for
            // the null pointer.
            capture.Clear();
            EXPECT_EQ((definition.*test.set)(bad), 2u);
            EXPECT_TRUE(capture.Contains(std::string(kPrefix) + test.message)) << capture.Text();
            EXPECT_EQ(std::string((definition.*test.field).c_str()), longest) << "a refusal changes nothing";
        }
    }
}

TEST(XRInputDeviceDefinition, RolesAboveSevenAreRefused)
{
    TevraXRInputDeviceDefinition definition;
    LogCapture capture;
    // 7 is the highest role accepted. The refused 8 must not be stored, so the role still reads 7
    // afterwards.
    EXPECT_EQ(definition.SetRole(7), 0u);
    EXPECT_EQ(definition.SetRole(8), 2u);
    EXPECT_EQ(definition.role, 7u);
    EXPECT_TRUE(capture.Contains(
        "XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See "
        "TevraXRInputDeviceRole."));
}

TEST(XRInputDeviceDefinition, FeaturesAreCheckedAndIndexedInOrder)
{
    TevraXRInputDeviceDefinition definition;
    LogCapture capture;
    // On success the result is the position in the feature list, so the first two calls give 0 and
    // 1. It is not a status as with the setters: here 1 means the second feature, not an error.
    EXPECT_EQ(definition.AddFeature("Trigger", kTevraXRInputFeatureTypeAxis1D), 0u);
    EXPECT_EQ(definition.AddFeature("Odd", 9), 1u) << "types beyond the known ones are carried";
    struct Refusal
    {
        const char* name;
        uint32_t type;
        const char* message;
    };
    // Each row breaks one rule, and the last one relies on the Trigger feature added above. The
    // texts are compared as they stand, including the two spaces after "Failed." in the first two
    // rows.
    const Refusal refusals[] = {
        {"Custom", 0, "AddFeature Failed.  featureType was custom, please use AddCustomFeature."},
        {"Invalid", 0xFFFFFFFFu, "AddFeature Failed.  featureType was out of range. See TevraXRInputFeatureType."},
        {nullptr, 1, "AddFeature Failed. The name was invalid."},
        {"Trigger", 1, "AddFeature Failed. A feature of that name already exists."},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.message);
        capture.Clear();
        EXPECT_EQ(definition.AddFeature(refusal.name, refusal.type), kXRInputInvalidFeatureIndex);
        EXPECT_TRUE(capture.Contains(std::string(kPrefix) + refusal.message)) << capture.Text();
    }
    // Two accepted features and four refusals leave two entries. 0xFFFFFFFF is the customSize of a
    // feature that is not custom.
    ASSERT_EQ(definition.features.size(), 2u);
    EXPECT_EQ(definition.features[0].customSize, 0xFFFFFFFFu);
}

TEST(XRInputDeviceDefinition, CustomFeaturesTakeAtMost128Bytes)
{
    TevraXRInputDeviceDefinition definition;
    LogCapture capture;
    // 128 is the largest size taken and 129 the first one refused. The later refusals use a size
    // of 4, which is valid, so there the name alone is the cause.
    EXPECT_EQ(definition.AddCustomFeature("Blob", 128), 0u);
    EXPECT_EQ(definition.features[0].featureType, kTevraXRInputFeatureTypeCustom);
    EXPECT_EQ(definition.features[0].customSize, 128u);
    EXPECT_EQ(definition.AddCustomFeature("Big", 129), kXRInputInvalidFeatureIndex);
    EXPECT_TRUE(capture.Contains(std::string(kPrefix) +
                                 "AddCustomFeature Failed.  Size was too big, max size is 128 bytes."))
        << capture.Text();
    capture.Clear();
    EXPECT_EQ(definition.AddCustomFeature(nullptr, 4), kXRInputInvalidFeatureIndex);
    EXPECT_TRUE(capture.Contains(std::string(kPrefix) + "AddCustomFeature Failed. The name was invalid."));
    capture.Clear();
    EXPECT_EQ(definition.AddCustomFeature("Blob", 4), kXRInputInvalidFeatureIndex);
    EXPECT_TRUE(capture.Contains("A feature of that name already exists."));
    EXPECT_EQ(definition.features.size(), 1u);
}

TEST(XRInputDeviceDefinition, UsagesGoOnTheirFeatureWithTheXXHashId)
{
    TevraXRInputDeviceDefinition definition;
    LogCapture capture;
    EXPECT_EQ(definition.AddFeatureWithUsage("Trigger", kTevraXRInputFeatureTypeAxis1D, "Trigger"), 0u);
    // The feature is refused for its custom type, so Grip must not end up on Trigger, the feature
    // added before it. With one feature in the list the sole valid index is 0, which puts the 1
    // passed to AddFeatureUsage just out of range.
    EXPECT_EQ(definition.AddFeatureWithUsage("Bad", kTevraXRInputFeatureTypeCustom, "Grip"), kXRInputInvalidFeatureIndex);
    EXPECT_EQ(definition.AddFeatureUsage(1, "Grip"), 2u) << "an index equal to the feature count";
    ASSERT_EQ(definition.features.size(), 1u);
    ASSERT_EQ(definition.features[0].usages.size(), 1u) << "the refused feature added no usage anywhere";
    EXPECT_EQ(definition.features[0].usages[0].id, 2448783467u) << "xxHash-32 of the 7 bytes, seed 0x8F37154B";
}

TEST(XRInputDeviceRecord, FeatureReadsFollowTypeOffsetAndBlock)
{
    XRInputDeviceRecord record;
    TevraXRInputDeviceDefinition& definition = record.definition;
    definition.AddFeatureWithUsage("A", kTevraXRInputFeatureTypeBinary, "Same");
    definition.AddFeatureWithUsage("B", kTevraXRInputFeatureTypeAxis1D, "Same");
    definition.AddFeatureWithUsage("C", kTevraXRInputFeatureTypeAxis2D, "Stick");
    // The block is packed without padding: 1 byte for the button at offset 0, 4 for the float at 1
    // and 8 for the two stick floats at 5, 13 in all. The floats are not aligned, so they are
    // copied in with memcpy. The initializer sets the button byte to 1 and the rest to 0.
    uint8_t block[13] = {1};
    const float value = 0.75f;
    const float stick[2] = {0.5f, -0.25f};
    memcpy(block + 1, &value, 4);
    memcpy(block + 5, stick, 8);
    const uint32_t offsets[] = {0, 1, 5};
    // The record points at the local arrays, which have to stay alive as long as it is read.
    record.featureOffsets = offsets;
    record.featureOffsetCount = 3;
    record.stateBlock = block;
    record.stateSize = sizeof(block);

    // Features A and B carry the same usage, so the search has to stop at index 0.
    EXPECT_EQ(FindFeatureByUsage(record, "Same"), 0u) << "the first feature carrying the usage";
    EXPECT_EQ(FindFeatureByUsage(record, "None"), kXRInputInvalidFeatureIndex);
    EXPECT_EQ(GetFeatureType(record, 2), kTevraXRInputFeatureTypeAxis2D);
    EXPECT_EQ(GetFeatureType(record, 3), kTevraXRInputFeatureTypeInvalid);
    bool pressed = false;
    float read = 0.0f, x = 0.0f, y = 0.0f;
    EXPECT_TRUE(ReadFeatureBool(record, 0, pressed));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(ReadFeatureFloat(record, 1, read));
    EXPECT_EQ(read, 0.75f);
    EXPECT_TRUE(ReadFeatureVector2(record, 2, x, y));
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -0.25f);
    EXPECT_FALSE(ReadFeatureFloat(record, 0, read)) << "another type";
    EXPECT_FALSE(ReadFeatureBool(record, 3, pressed)) << "no such feature";
    // Feature 2 still exists in the definition, but two offsets cover just the features 0 and 1.
    // The count is put back afterwards so that the next check fails on the block size alone.
    record.featureOffsetCount = 2;
    EXPECT_FALSE(ReadFeatureVector2(record, 2, x, y)) << "no offset";
    record.featureOffsetCount = 3;
    // The stick starts at 5 and takes 8 bytes, so it ends at 13, one past a block of 12.
    record.stateSize = 12;
    EXPECT_FALSE(ReadFeatureVector2(record, 2, x, y)) << "the value reaches past the block";
    // Feature 0 would fit the size, so the null block is what makes this read fail.
    record.stateBlock = nullptr;
    EXPECT_FALSE(ReadFeatureBool(record, 0, pressed));
}
} // namespace
