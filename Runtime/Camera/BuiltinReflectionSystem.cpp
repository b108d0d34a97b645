/*
 * An update only opens a profiler sample and reports no change; callers share one function-local
 * static, built on the first request.
 */
#include "Runtime/Camera/BuiltinReflectionSystem.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
ProfilerMarker s_UpdateMarker(kProfilerCategoryRender, "BuiltinReflectionSystem.Update");
}

bool BuiltinReflectionSystem::Update()
{
    ProfilerMarkerScope scope(s_UpdateMarker);
    return false;
}

BuiltinReflectionSystem& GetBuiltinReflectionSystem()
{
    static BuiltinReflectionSystem s_System;
    return s_System;
}
