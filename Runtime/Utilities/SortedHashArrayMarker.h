#pragma once
// The profiler marker around the sorting of sorted hash arrays.
#include "Runtime/Profiler/ProfilerMarker.h"

extern ProfilerMarker gSortedHashArraySortMarker;
