/*
 * Defines three render-category profiler markers and exposes them, in a fixed order, through one
 * constant table.
 */
#include "Modules/UI/InterfaceRemains.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
ProfilerMarker s_DrawRanges(kProfilerCategoryRender, "UIR.DrawRanges");
ProfilerMarker s_DrawChain(kProfilerCategoryRender, "UIR.DrawChain");
ProfilerMarker s_ImmediateRenderer(kProfilerCategoryRender, "UIR.ImmediateRenderer");
const ProfilerMarker* const kUIElementsMarkers[] = {&s_DrawRanges, &s_DrawChain, &s_ImmediateRenderer};
// The count is written by hand, so a marker added to the array must raise it too.
const InterfaceMarkerTable kUIElementsMarkerTable = {"UIElements renderer", kUIElementsMarkers, 3};
} // namespace

const InterfaceMarkerTable& GetUIElementsMarkerTable()
{
    return kUIElementsMarkerTable;
}
