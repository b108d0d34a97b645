/*
 * Feeds made-up argument lists to the command line code and checks the flags, switch values and
 * stack trace levels that follow from them. The argument list, the boot options and the stack
 * trace levels are process-wide state, so the fixture saves the real arguments first and restores
 * everything after each test. Inside a test, SetArguments replaces the whole list, and the queries
 * that follow read the new one.
 */
#include <gtest/gtest.h>
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Utilities/CommandLine.h"
#include <string>
#include <vector>

namespace
{
// Runs each test on its own argument list and gives the process's own back afterwards.
class CommandLineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedArgc = GetArgc();
        m_SavedArgv = GetArgv();
        ResetStackTraceLogTypes();
    }
    // The levels are reset on both sides of the switch back to the real arguments, so that none
    // set by a test's list carry over. The boot options are parsed without the program name: an
    // argc of 3 passes argv + 1 and a count of 2, while an argc of 0 or 1 passes null and 0.
    void TearDown() override
    {
        ResetStackTraceLogTypes();
        SetupArgv(m_SavedArgc, m_SavedArgv);
        ResetStackTraceLogTypes();
        // The boot options as the test runtime read them from the process arguments.
        BootConfig::InitFromCommandLine(m_SavedArgc > 1 ? m_SavedArgv + 1 : nullptr,
                                        m_SavedArgc > 1 ? m_SavedArgc - 1 : 0);
    }

    // Keeps the pointer array in a member, so the address given to SetupArgv stays valid until the
    // next call or the end of the test. The program name goes in at index 0, which puts the first
    // switch at index 1 as in a real argv.
    void SetArguments(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        m_Arguments.insert(m_Arguments.begin(), "TevraPlayer");
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

    static std::vector<std::string> Values(const char* name)
    {
        std::vector<std::string> out;
        for (const core::string& value : GetValuesForARG(name))
            out.emplace_back(value.c_str(), value.size());
        return out;
    }

    // Collects the effective level of each log type, indexed by LogType. In the expected lists
    // below 0 stands for None, 1 for ScriptOnly and 2 for Full.
    static std::vector<int> Effective()
    {
        std::vector<int> modes;
        for (int type = 0; type < kLogTypeCount; ++type)
            modes.push_back(GetStackTraceLogType(static_cast<LogType>(type)));
        return modes;
    }

private:
    int m_SavedArgc = 0;
    const char* const* m_SavedArgv = nullptr;
    std::vector<const char*> m_Arguments;
};

struct FlagCase
{
    std::vector<const char*> arguments;
    bool batchmode;
    bool headless;
    bool interactive;
};
} // namespace

TEST_F(CommandLineTest, FlagsFromSwitches)
{
    // -nographics makes a run headless only together with -batchmode. The -automated switch and
    // the test-running switches end the interactive session without turning batch mode on.
    const FlagCase cases[] = {
        {{}, false, false, true},
        {{"-BatchMode", "-HEADLESS"}, true, true, false},
        {{"-batchmode"}, true, false, false},
        {{"-batchmode", "-nographics"}, true, true, false},
        {{"-nographics"}, false, false, true},
        {{"-automated"}, false, false, false},
        {{"-runTests"}, false, false, false},
        {{"-RUNEDITORTESTS"}, false, false, false},
        {{"-runNativeTests"}, false, false, false},
        {{"batchmode", "--batchmode", "-batchmodes"}, false, false, true}, // not the switch
    };
    for (const FlagCase& c : cases)
    {
        SetArguments(c.arguments);
        std::string label;
        for (const char* a : c.arguments)
            label += std::string(a) + " ";
        EXPECT_EQ(c.batchmode, IsBatchmode()) << label;
        EXPECT_EQ(c.headless, IsHeadless()) << label;
        EXPECT_EQ(c.interactive, IsInteractiveSession()) << label;
        // Neither the silent audio output nor the skipping of particle rendering resources
        // follows from any switch.
        EXPECT_FALSE(IsBatchModeOutputless()) << label;
        EXPECT_FALSE(IsParticleRenderingDisabled()) << label;
    }
}

TEST_F(CommandLineTest, BatchmodeCanBeReplacedLater)
{
    SetArguments({"-batchmode", "-nographics"});
    // -nographics is still in the list, yet IsHeadless turns false, so it follows the current
    // batch mode and not the one first parsed.
    SetIsBatchmode(false);
    EXPECT_FALSE(IsBatchmode());
    EXPECT_FALSE(IsHeadless());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, HeadlessBootOptionMakesTheRunHeadless)
{
    SetArguments({});
    const char* bootArguments[] = {"-headless"};
    BootConfig::InitFromCommandLine(bootArguments, 1);
    EXPECT_TRUE(IsHeadless());
    // An empty option list takes the earlier -headless back, so each call replaces the boot
    // options instead of adding to them.
    BootConfig::InitFromCommandLine(nullptr, 0);
    EXPECT_FALSE(IsHeadless());
}

TEST_F(CommandLineTest, HasArgvMatchesWholeNamesCaseInsensitively)
{
    SetArguments({"-DebugAllocator", "-x", "value"});
    EXPECT_TRUE(HasARGV("debugallocator"));
    EXPECT_TRUE(HasARGV("DEBUGALLOCATOR"));
    EXPECT_FALSE(HasARGV("debug"));
    EXPECT_FALSE(HasARGV("debugallocatorx"));
    EXPECT_FALSE(HasARGV("value"));
    EXPECT_FALSE(HasARGV(nullptr));
}

TEST_F(CommandLineTest, ValuesRunUpToTheNextSwitch)
{
    // Neither "-5" nor a lone "-" counts as a switch, so both are values of -k, while "-next" ends
    // the run.
    SetArguments({"-k", "-5", "-", "word", "-next", "x", "-empty", "", "after", "-k", "second"});
    EXPECT_EQ((std::vector<std::string>{"-5", "-", "word"}), Values("k")); // first occurrence only
    EXPECT_EQ((std::vector<std::string>{"x"}), Values("NEXT"));
    EXPECT_EQ((std::vector<std::string>{}), Values("empty")); // stops at the empty argument
    EXPECT_EQ((std::vector<std::string>{}), Values("missing"));
    EXPECT_STREQ("-5", GetValueForARG("k").c_str());
    EXPECT_STREQ("", GetValueForARG("empty").c_str());
    EXPECT_STREQ("", GetValueForARG("missing").c_str());
    EXPECT_EQ(MemLabelId{kMemStringId}, GetValueForARG("missing").get_memory_label());
}

TEST_F(CommandLineTest, SwitchAtTheEndHasNoValues)
{
    SetArguments({"a", "-last"});
    EXPECT_TRUE(Values("last").empty());
    EXPECT_STREQ("", GetValueForARG("last").c_str());
}

TEST_F(CommandLineTest, StackTraceLogTypeSwitch)
{
    SetArguments({"-stackTraceLogType", "full"}); // case matters for the value
    // The misspelt value leaves the defaults in place: ScriptOnly everywhere except None at index
    // 3.
    EXPECT_EQ((std::vector<int>{1, 1, 1, 0, 1, 1}), Effective());
    SetArguments({"-stackTraceLogType", "Full"});
    EXPECT_EQ((std::vector<int>{2, 2, 2, 2, 2, 2}), Effective());
    SetArguments({"-stacktracelogtype", "None"}); // the switch name does not
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0}), Effective());
    SetArguments({"-stackTraceLogType", "ScriptOnly"});
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1}), Effective());
    EXPECT_EQ(kStackTraceLogTypeScriptOnly, GetRequestedStackTraceLogType(kLogTypeLog));
}

TEST_F(CommandLineTest, ForceFullStacktraceSwitch)
{
    // "-x" ends the values, so "Log" is not read as a log type; Error and Warning raise indexes 0
    // and 2.
    SetArguments({"-forceFullStacktrace", "Error", "Warning", "-x", "Log"});
    EXPECT_EQ((std::vector<int>{2, 1, 2, 0, 1, 1}), Effective());

    // Clears the levels raised above, so that a 2 in the next result can come only from the next
    // list.
    ResetStackTraceLogTypes();
    // The empty argument ends the values before "Error" is reached, so nothing is raised.
    SetArguments({"-forceFullStacktrace", "", "Error"});
    EXPECT_EQ((std::vector<int>{1, 1, 1, 0, 1, 1}), Effective());

    ResetStackTraceLogTypes();
    // Unknown names, including "error" in the wrong case, are skipped without ending the list:
    // Debug and Log still raise indexes 3 and 5.
    SetArguments({"-forceFullStacktrace", "error", "Debug", "Nonsense", "Log"});
    EXPECT_EQ((std::vector<int>{1, 1, 1, 2, 1, 2}), Effective());
}
