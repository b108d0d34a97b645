// The threading mode chosen from the boot switches and the machine, adjusted to the renderer,
// and the renderers' names.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxThreadingModeChoice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The rows fix an order of precedence. The direct switch beats the single-threaded one, which
// beats the multi-threaded one, and forcing multi-threading also beats both a single processor and
// a non-interactive run. With no force switch on, a non-interactive run gives 1 before the
// disabling switch counts, so that switch gives 0 in the interactive row but leaves 1 in the
// other.
TEST(GfxThreadingMode, ChoiceFromSwitchesAndMachine)
{
    struct Switch
    {
        const char* key;
        const char* value; // null: given without a value
    };
    struct Case
    {
        const char* what;
        std::vector<Switch> switches;
        bool interactive;
        int processors;
        int expected;
    };
    // A force switch given without a value is on, and so are "yes", "on" and "TRUE". "false" and
    // an unknown word such as "maybe" leave it off, so those rows fall through to the machine's
    // choice, 2 on eight processors.
    const Case cases[] = {
        {"no switches, two processors", {}, true, 2, 2},
        {"no switches, one processor", {}, true, 1, 0},
        {"not interactive", {}, false, 8, 1},
        {"force direct", {{"force-gfx-direct", nullptr}}, true, 8, 0},
        {"force single-threaded", {{"force-gfx-st", nullptr}}, true, 8, 1},
        {"force multi-threaded on one processor", {{"force-gfx-mt", nullptr}}, true, 1, 2},
        {"st wins over mt", {{"force-gfx-mt", nullptr}, {"force-gfx-st", nullptr}}, true, 8, 1},
        {"direct wins over all", {{"force-gfx-st", nullptr}, {"force-gfx-direct", "yes"}}, true, 8, 0},
        {"force switch off by value", {{"force-gfx-direct", "false"}}, true, 8, 2},
        {"force switch with an odd value keeps off", {{"force-gfx-direct", "maybe"}}, true, 8, 2},
        {"force switch in capitals", {{"force-gfx-direct", "TRUE"}}, true, 8, 0},
        {"multi-threaded rendering disabled", {{"gfx-disable-mt-rendering", nullptr}}, true, 8, 0},
        {"disabled does not beat a non-interactive run", {{"gfx-disable-mt-rendering", "1"}}, false, 8, 1},
        {"force mt beats a non-interactive run", {{"force-gfx-mt", "on"}}, false, 8, 2},
    };
    for (const Case& c : cases)
    {
        // Fresh options for each row, so that a switch set by one row cannot decide the next.
        BootConfigData options;
        for (const Switch& s : c.switches)
            options.Set(s.key, s.value);
        EXPECT_EQ(c.expected, ChooseGfxThreadingMode(options, c.interactive, c.processors)) << c.what;
    }
}

TEST(GfxThreadingMode, AdjustedToTheRenderer)
{
    struct Case
    {
        int mode;
        int renderer;
        int expected;
    };
    // The result depends on the pair. Mode 4 stays 4 on renderer 21 but becomes 3 on 16 and 2 on
    // 11, while modes 0 and 1 come back unchanged in their rows. Mode 2 drops to 0 on 3, 24 and
    // -1, so a number outside the known renderers still gets a usable answer.
    const Case cases[] = {
        {4, 16, 3}, {2, 12, 0}, {5, 8, 2},  {3, 11, 2}, {4, 11, 2}, {2, 11, 2}, {1, 8, 1},  {4, 13, 4},
        {4, 18, 4}, {4, 21, 4}, {4, 23, 4}, {4, 14, 3}, {4, 17, 3}, {4, 2, 3},  {4, 4, 3},  {2, 4, 2},
        {1, 4, 1},  {0, 16, 0}, {5, 16, 5}, {3, 16, 3}, {2, 3, 0},  {2, 24, 0}, {2, -1, 0}, {5, 22, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AdjustGfxThreadingMode(c.mode, c.renderer)) << c.mode << " on " << c.renderer;
}

TEST(GfxThreadingMode, LegacyJobsOnTheSwitchRevertToNativeJobsAndSaySo)
{
    LogCapture capture;
    EXPECT_EQ(4, AdjustGfxThreadingMode(3, 22));
    EXPECT_TRUE(capture.Contains("Your project uses PlayerSettings.graphicsJobMode=GraphicsJobsMode.Legacy(1).\n"));
    EXPECT_TRUE(capture.Contains("Legacy Graphics Jobs are not supported on Nintendo Switch (NVN). Reverting to "
                                 "Native Graphics Jobs instead.\n"))
        << capture.Text();
    // Without this the messages of the first call would still be in the capture and the empty-log
    // check below would fail.
    capture.Clear();
    EXPECT_EQ(3, AdjustGfxThreadingMode(3, 21));
    EXPECT_EQ("", capture.Text()) << "only that renderer";
}

TEST(GfxDeviceTypeName, Table)
{
    struct Case
    {
        int renderer;
        const char* name;
    };
    // 24 and -1 lie on either side of the table and share one fallback text, so a caller may pass
    // an unchecked number.
    const Case cases[] = {
        {0, ""},
        {2, "Direct3D 11"},
        {3, ""},
        {4, "Null"},
        {8, "OpenGL ES 2"},
        {11, "OpenGL ES 3"},
        {16, "Metal"},
        {17, "OpenGL Core"},
        {21, "Vulkan"},
        {22, "Nintendo Switch (NVN)"},
        {23, "Xbox One D3D12"},
        {24, "Unknown device type"},
        {-1, "Unknown device type"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, GetGfxDeviceTypeName(c.renderer)) << c.renderer;
}
} // namespace
