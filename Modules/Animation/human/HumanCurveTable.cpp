#include "Modules/Animation/human/HumanCurveTable.h"

namespace skelvor::human
{
namespace
{
struct HumanCurveEntry
{
    int32_t index;
    uint32_t hash;
};
// Nothing fills it: no human curve names are part of the build.
const HumanCurveEntry kHumanCurves[kHumanCurveCount] = {};
} // namespace

int32_t HumanCurveIndexFromHash(uint32_t hash)
{
    for (const HumanCurveEntry& entry : kHumanCurves)
        if (entry.hash == hash)
            return entry.index;
    return -1;
}
} // namespace skelvor::human
