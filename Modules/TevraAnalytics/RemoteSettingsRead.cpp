/*
 * Holds the conversions and special forms behind RemoteSettingsRead's templates. Transfer makes a
 * named member the current value and its map the current map; the scalar readers then convert that
 * value, while the composite readers call Transfer again for their own fields. The scalar readers
 * use the current value without a null test, so a member or element must have been entered first.
 */
#include "Modules/TevraAnalytics/RemoteSettingsRead.h"
#include <cmath>
#include "Runtime/Serialize/ObjectReferenceFieldsRead.h"
#include "Runtime/Serialize/TransferFlags.h"

uint64_t RemoteSettingsRead::ReadIntegerBits() const
{
    const ConfigEntry& value = *m_CurrentValue;
    switch (value.kind)
    {
        case ConfigEntry::kInt32:
            // Widening through int64_t keeps the sign: -1 becomes all ones and reads as -1 in a
            // signed field of any width. A double of -1.0 gives 0 instead.
            return static_cast<uint64_t>(static_cast<int64_t>(value.intValue));
        case ConfigEntry::kInt64:
        case ConfigEntry::kUInt64:
            return value.int64Bits;
        case ConfigEntry::kDouble:
        {
            // Fraction dropped; negative values and NaN give 0, 2^64 and more the largest value.
            const double real = value.doubleValue;
            // Written as a negated comparison so that NaN, which fails every ordering test, also
            // returns here. Casting NaN or a value out of range to an integer is undefined.
            if (!(real > 0.0))
                return 0;
            // The limit is 2^64, which a double holds exactly; UINT64_MAX itself would be rounded
            // to it.
            if (real >= 18446744073709551616.0)
                return UINT64_MAX;
            return static_cast<uint64_t>(real);
        }
        case ConfigEntry::kBool:
            return value.boolValue ? 1 : 0;
        default:
            return 0;
    }
}

double RemoteSettingsRead::ReadReal() const
{
    const ConfigEntry& value = *m_CurrentValue;
    switch (value.kind)
    {
        case ConfigEntry::kInt32:
            return static_cast<double>(value.intValue);
        // Without the signed cast, -5000000000 would read as about 1.8e19.
        case ConfigEntry::kInt64:
            // Kind 2 holds values of a signed 64-bit range, or unsigned 32-bit ones.
            return static_cast<double>(static_cast<int64_t>(value.int64Bits));
        case ConfigEntry::kUInt64:
            return static_cast<double>(value.int64Bits);
        case ConfigEntry::kDouble:
            return value.doubleValue;
        case ConfigEntry::kBool:
            return value.boolValue ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}

void RemoteSettingsRead::ReadText(core::string& text) const
{
    if (m_CurrentValue->kind == ConfigEntry::kString)
        text = m_CurrentValue->text;
    else
        text.clear();
}

void RemoteSettingsRead::ReadColor32(ColorRGBA32& color)
{
    uint32_t rgba = 0;
    Transfer(rgba, "rgba");
    // With no "rgba" member, or when the colour is no map, the old colour stays. The value
    // 4278190335 is 0xFF0000FF and gives r 255, g 0, b 0, a 255.
    if (!DidReadLastProperty())
        return;
    color.r = static_cast<uint8_t>(rgba);
    color.g = static_cast<uint8_t>(rgba >> 8);
    color.b = static_cast<uint8_t>(rgba >> 16);
    color.a = static_cast<uint8_t>(rgba >> 24);
}

void RemoteSettingsRead::ReadLayerMask(LayerMask& mask)
{
    Transfer(mask.m_Bits, "m_Bits");
    // Example: 33 has bit 5 set and becomes 0xFFFF0021, while 1 stays 1. The test also runs on the
    // mask's old bits when "m_Bits" is absent.
    if ((mask.m_Bits & 32u) != 0)
        mask.m_Bits |= 0xFFFF0000u;
}

void RemoteSettingsRead::ReadGradient(Gradient& gradient)
{
    static const char* const kKeyNames[] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                  "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[] = {"atime0", "atime1", "atime2", "atime3",
                                                  "atime4", "atime5", "atime6", "atime7"};
    // The keys are 32-bit colours here, whatever the value's version.
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        // Fresh for each slot: a key that is present but has no "rgba" stores transparent black,
        // while an absent key leaves its slot as it was.
        ColorRGBA32 key(0, 0, 0, 0);
        Transfer(key, kKeyNames[i]);
        if (DidReadLastProperty())
            gradient.m_Keys[i] = ColorRGBAf(key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, key.a / 255.0f);
    }
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(gradient.m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(gradient.m_AlphaTimes[i], kAlphaTimeNames[i]);
    Transfer(gradient.m_Mode, "m_Mode");
    Transfer(gradient.m_NumColorKeys, "m_NumColorKeys");
    Transfer(gradient.m_NumAlphaKeys, "m_NumAlphaKeys");
    // There are eight slots: a larger count would run evaluation past them.
    if (gradient.m_NumColorKeys > Gradient::kMaxKeys)
        gradient.m_NumColorKeys = Gradient::kMaxKeys;
    if (gradient.m_NumAlphaKeys > Gradient::kMaxKeys)
        gradient.m_NumAlphaKeys = Gradient::kMaxKeys;
    // Both calls come after the clamps, so they start from counts of at most eight.
    gradient.ConvertToTwoColorKeys();
    gradient.ConvertToTwoAlphaKeys();
}

void RemoteSettingsRead::TransferObjectReference(int32_t& instanceID)
{
    // Reads from the current map, so the reference's own member must already be entered. The
    // options given to the constructor choose the form.
    ReadObjectReferenceFields(*this, m_Options, instanceID);
}
