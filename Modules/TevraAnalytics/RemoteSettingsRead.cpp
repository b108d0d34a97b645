#include "Modules/TevraAnalytics/RemoteSettingsRead.h"
#include <cmath>

uint64_t RemoteSettingsRead::ReadIntegerBits() const
{
    const ConfigEntry& value = *m_CurrentValue;
    switch (value.kind)
    {
        case ConfigEntry::kInt32:
            return static_cast<uint64_t>(static_cast<int64_t>(value.intValue));
        case ConfigEntry::kInt64:
        case ConfigEntry::kUInt64:
            return value.int64Bits;
        case ConfigEntry::kDouble:
        {
            // Fraction dropped; negative values and NaN give 0, 2^64 and more the largest value.
            const double real = value.doubleValue;
            if (!(real > 0.0))
                return 0;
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
    if ((mask.m_Bits & 32u) != 0)
        mask.m_Bits |= 0xFFFF0000u;
}
