/*
 * Expands one label list twice, into a name table and an identifier array, and checks at compile
 * time that a label's identifier can index the names directly.
 */
#include "Runtime/Allocator/MemoryLabels.h"

static const char* const kMemLabelNames[kMemLabelCount] = {
#define TEVRA_MEM_LABEL_NAME(id, name) #name,
    TEVRA_FIXED_MEM_LABELS(TEVRA_MEM_LABEL_NAME)
#undef TEVRA_MEM_LABEL_NAME
};

// The name table is indexed by identifier, so the list must hold every identifier in order.
static constexpr int kMemLabelIds[] = {
#define TEVRA_MEM_LABEL_ID(id, name) id,
    TEVRA_FIXED_MEM_LABELS(TEVRA_MEM_LABEL_ID)
#undef TEVRA_MEM_LABEL_ID
};
static constexpr bool LabelListIsInOrder()
{
    for (int i = 0; i < kMemLabelCount; ++i)
        if (kMemLabelIds[i] != i)
            return false;
    // Catches a list that is too long; one too short already fails in the loop, where reading past
    // the array is no constant expression.
    return sizeof(kMemLabelIds) / sizeof(kMemLabelIds[0]) == kMemLabelCount;
}
static_assert(LabelListIsInOrder(), "fixed memory labels must be listed once each, in identifier order");

const char* GetMemLabelName(MemLabelId label)
{
    if (label.identifier >= kMemFirstCustomLabelId)
        return "Custom";
    if (label.identifier < 0)
        return "Invalid";
    return kMemLabelNames[label.identifier];
}
