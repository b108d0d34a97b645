#pragma once
// The constraint evaluation job: for each record of one group, the new local position, rotation
// and/or scale of the constrained transform and a flag word saying which of them to write. It
// reads transform hierarchies only and writes only its own output slots; the constraint manager
// waits for it and writes the results back.
//
//   ConstraintJobData data;                      // records filled, outputs and flags sized
//   data.rangeCount = CalculateJobBlockRanges(data.ranges, count, 1);
//   ScheduleJobForEach(fence, &ConstraintJob, &data, data.rangeCount, nullptr);
//   SyncFence(fence);
#include <cstdint>
#include "Modules/Animation/ConstraintJobRecord.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Transform/TransformHierarchy.h"

enum ConstraintOutputFlags : int32_t
{
    kConstraintWritePosition = 1,
    kConstraintWriteRotation = 2,
    kConstraintWriteScale = 4,
};

struct ConstraintJobData
{
    BlockRange ranges[kMaxJobRanges];
    int rangeCount = 0;
    dynamic_array<ConstraintJobRecord> records;
    dynamic_array<TransformTRS> outputs;
    dynamic_array<int32_t> flags;

    // Sizes outputs and flags to the records: position (0, 0, 0), rotation (0, 0, 0, 1), scale
    // (1, 1, 1, 1), flags 0.
    void ResetOutputs();
};

// One batch: the records of ranges[batchIndex], in index order.
void ConstraintJob(void* data, unsigned int batchIndex);

// One record into its output and flag (what a batch does per record).
void EvaluateConstraintRecord(const ConstraintJobRecord& record, TransformTRS& output, int32_t& flags);
