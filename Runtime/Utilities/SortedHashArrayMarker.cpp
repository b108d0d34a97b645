/*
 * Defines the single marker object that the SortedHashArray instantiations share.
 */
#include "Runtime/Utilities/SortedHashArrayMarker.h"

ProfilerMarker gSortedHashArraySortMarker(kProfilerCategoryGi, "SortedHashArray.sort", kProfilerMarkerFlagNone);
