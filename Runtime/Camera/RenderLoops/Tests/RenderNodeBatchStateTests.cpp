// The batch test of shadow caster drawing and the render loops: its checks in order, and the
// property-block identifier it caches between draws.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatchState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Node flags: bit 0 batchable, bit 1 wants instancing, bit 2 wants procedural instancing.
constexpr uint32_t kBatchStatePlain = 1u;
constexpr uint32_t kBatchStateInstanced = 1u | 2u;
constexpr uint32_t kBatchStateProcedural = 1u | 4u;

// Property entries by name: none, two sheets of the same values (hash 10), a sheet of other values
// (hash 12), and the first sheet under another hash.
enum BatchStateProps
{
    kPropsNone,
    kPropsA,
    kPropsSameValuesAsA,
    kPropsB,
    kPropsAOtherHash,
};

struct BatchStateDraw
{
    BatchStateProps props;
    uint32_t modeWord;
    uint32_t stateValue;
    int expected;
};

struct BatchStateCase
{
    const char* name;
    int instancingMode;
    BatchStateProps firstProps;
    uint32_t firstModeWord;
    uint32_t firstStateValue;
    std::vector<BatchStateDraw> draws;
};

class RenderNodeBatchStateTest : public ::testing::Test
{
protected:
    const RenderNodePropertyEntry* Entry(BatchStateProps props)
    {
        m_Entries[0] = RenderNodePropertyEntry{{&m_SheetA}, 10u << 1, 7u};
        m_Entries[1] = RenderNodePropertyEntry{{&m_SheetSame}, 10u << 1, 7u};
        m_Entries[2] = RenderNodePropertyEntry{{&m_SheetB}, 12u << 1, 7u};
        m_Entries[3] = RenderNodePropertyEntry{{&m_SheetA}, 14u << 1, 7u};
        switch (props)
        {
            case kPropsA: return &m_Entries[0];
            case kPropsSameValuesAsA: return &m_Entries[1];
            case kPropsB: return &m_Entries[2];
            case kPropsAOtherHash: return &m_Entries[3];
            default: return nullptr;
        }
    }

    ShaderPropertySheet m_SheetA{kMemShader};
    ShaderPropertySheet m_SheetSame{kMemShader};
    ShaderPropertySheet m_SheetB{kMemShader};
    RenderNodePropertyEntry m_Entries[4] = {};
};

TEST_F(RenderNodeBatchStateTest, ChecksModeBitsStateValuePropertySourceAndBlockInOrder)
{
    const std::vector<BatchStateCase> cases = {
        // Mode bits count only for an instanced batch, and before everything else.
        {"instanced batch, other mode bits", kInstancingModeInstanced, kPropsNone, kBatchStateInstanced, 5,
         {{kPropsNone, kBatchStateProcedural, 5, 1}, {kPropsB, kBatchStatePlain, 6, 1}}},
        {"procedural batch, same mode bits", kInstancingModeProcedural, kPropsNone, kBatchStateProcedural, 5,
         {{kPropsNone, kBatchStateProcedural, 5, 0}}},
        {"plain batch ignores mode bits", kInstancingModeNone, kPropsNone, kBatchStateInstanced, 5,
         {{kPropsNone, kBatchStateProcedural, 5, 0}, {kPropsNone, kBatchStatePlain, 5, 0}}},
        // The state value comes before the properties.
        {"other state value", kInstancingModeNone, kPropsA, kBatchStatePlain, 5,
         {{kPropsA, kBatchStatePlain, 6, 29}, {kPropsB, kBatchStatePlain, 4, 29}}},
        // Equal sources join whatever the sheets.
        {"no properties on either", kInstancingModeNone, kPropsNone, kBatchStatePlain, 5,
         {{kPropsNone, kBatchStatePlain, 5, 0}}},
        {"another sheet of the same values", kInstancingModeNone, kPropsA, kBatchStatePlain, 5,
         {{kPropsSameValuesAsA, kBatchStatePlain, 5, 0}, {kPropsA, kBatchStatePlain, 5, 0}}},
        // A batch without property state takes no draw of other properties.
        {"no property state", kInstancingModeNone, kPropsNone, kBatchStatePlain, 5,
         {{kPropsB, kBatchStatePlain, 5, 12}, {kPropsB, kBatchStatePlain, 5, 12}}},
        // The batch's own block is cached at its start.
        {"own block under another hash", kInstancingModeNone, kPropsA, kBatchStatePlain, 5,
         {{kPropsAOtherHash, kBatchStatePlain, 5, 0}}},
        // Other values are cached as unequal; the cache answers the next draw of that block.
        {"other values, then the same block again", kInstancingModeNone, kPropsA, kBatchStatePlain, 5,
         {{kPropsB, kBatchStatePlain, 5, 13}, {kPropsB, kBatchStatePlain, 5, 13}, {kPropsA, kBatchStatePlain, 5, 0}}},
        // Equal now but unequal before: refused once, then the cache says equal.
        {"equal after unequal", kInstancingModeNone, kPropsA, kBatchStatePlain, 5,
         {{kPropsB, kBatchStatePlain, 5, 13},
          {kPropsAOtherHash, kBatchStatePlain, 5, 13},
          {kPropsAOtherHash, kBatchStatePlain, 5, 0}}},
        // A draw without a block would keep the batch's block values on the device.
        {"no block after a block", kInstancingModeNone, kPropsA, kBatchStatePlain, 5,
         {{kPropsNone, kBatchStatePlain, 5, 13}, {kPropsNone, kBatchStatePlain, 5, 13}}},
    };
    for (const BatchStateCase& c : cases)
    {
        RenderNodeBatchState batch;
        StartRenderNodeBatchState(batch, c.instancingMode, Entry(c.firstProps), c.firstModeWord, c.firstStateValue);
        for (size_t i = 0; i < c.draws.size(); ++i)
        {
            const BatchStateDraw& draw = c.draws[i];
            EXPECT_EQ(CanBatchShadowCasterDraw(batch, Entry(draw.props), draw.modeWord, draw.stateValue), draw.expected)
                << c.name << ", draw " << i;
        }
    }
}
} // namespace
