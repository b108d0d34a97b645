#pragma once
// The statistics record a device hands to the shell at present: the player's frame-time record
// followed by the device's frame counters.
//
//   TevraFrameStats stats = MakeFrameStatsRecord(GetFrameTimeRecord(), device.GetFrameStats());
#include "PlatformDependent/iPhonePlayer/PresentWithStats.h"

struct GfxDeviceStats;

TevraFrameStats MakeFrameStatsRecord(const FrameTimeRecord& frameTime, const GfxDeviceStats& stats);
