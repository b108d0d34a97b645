#include "Runtime/Graphics/Renderers/EmissionColorProperty.h"

namespace
{
FastPropertyName s_EmissionColor;
// Before the name registry exists the name is queued for start-up, with this global's address.
struct EmissionColorInit
{
    EmissionColorInit() { s_EmissionColor.Init("_EmissionColor"); }
} s_EmissionColorInit;
} // namespace

const FastPropertyName& GetEmissionColorPropertyName()
{
    return s_EmissionColor;
}
