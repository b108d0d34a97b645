#pragma once
// The fixed table of profiler categories: a name and a colour per category number.
#include <cstdint>

enum ProfilerCategory : uint16_t
{
    kProfilerCategoryRender = 0,
    kProfilerCategoryScripts = 1,
    kProfilerCategoryManagedJobs = 2,
    kProfilerCategoryCompiledJobs = 3,
    kProfilerCategoryGUI = 4,
    kProfilerCategoryPhysics = 5,
    kProfilerCategoryAnimation = 6,
    kProfilerCategoryAI = 7,
    kProfilerCategoryAudio = 8,
    kProfilerCategoryAudioJob = 9,
    kProfilerCategoryAudioUpdateJob = 10,
    kProfilerCategoryVideo = 11,
    kProfilerCategoryParticles = 12,
    kProfilerCategoryGi = 13,
    kProfilerCategoryNetwork = 14,
    kProfilerCategoryLoading = 15,
    kProfilerCategoryOther = 16,
    kProfilerCategoryGC = 17,
    kProfilerCategoryVSync = 18,
    kProfilerCategoryOverhead = 19,
    kProfilerCategoryPlayerLoop = 20,
    kProfilerCategoryDirector = 21,
    kProfilerCategoryVR = 22,
    kProfilerCategoryNativeMem = 23,
    kProfilerCategoryInternal = 24,
    kProfilerCategoryFileIO = 25,
    kProfilerCategoryUILayout = 26,
    kProfilerCategoryUIRender = 27,
    kProfilerCategoryVFX = 28,
    kProfilerCategoryBuildInterface = 29,
    kProfilerCategoryInput = 30,
    kProfilerCategoryCount = 31,
};

struct ProfilerCategoryInfo
{
    const char* name;
    uint32_t color;  // 0xRRGGBBAA
    uint8_t rgba[4]; // the same colour as r, g, b, a bytes
};

// Neither checks the index: callers pass numbers below kProfilerCategoryCount.
const char* GetCategoryName(uint16_t category);
const uint8_t* GetCategoryColor(uint16_t category);
const ProfilerCategoryInfo& GetCategoryInfo(uint16_t category);
