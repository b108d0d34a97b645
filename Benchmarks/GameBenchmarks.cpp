// The sample bundle's demo battle, run by the player's shell as TevraPlayer runs it, on the
// virtual clock at 60 frames a second without pacing: the measure is game seconds simulated per
// wall-clock second over the whole run (start-up and the first scene's load included, a small
// share of a long run). The engine starts once per process, so the battle runs once, as one
// iteration; --battle-frames=N sets its length (default 3600, a minute of play).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "Classes/InputEngineGlue.h"
#include "Classes/ShellEarlyInit.h"
#include "Classes/ShellOptions.h"
#include "Classes/TevraAppController.h"
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "PlatformDependent/iPhonePlayer/PlayerStartup.h"
#include "Platform/ScriptRuntime/Collector.h"

namespace
{
constexpr int kFramesPerSecond = 60;
int s_Frames = 3600;
std::string s_Folder;

void DemoBattle(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::string bundle = s_Folder + "/bundle";
        const std::string home = s_Folder + "/home";
        const std::string frames = std::to_string(s_Frames);
        const std::string fps = std::to_string(kFramesPerSecond);
        std::vector<std::string> arguments = {"GameBenchmarks", "--shell-bundle", bundle, "--shell-home", home,
                                              "--shell-virtual-clock", "--shell-frames", frames, "--shell-fps", fps};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(arguments.size());
        ShellOptions options;
        if (ExtractShellOptions(argc, argv.data(), options) != kShellOptionsOk)
        {
            state.SkipWithError("the shell refused its options");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        ShellEarlyInit();
        InstallShellInputGlue();
        TevraPreInit(argc, argv.data(), ShellBundleFolder());
        TevraAppController controller(GetTevraEngineEntries());
        controller.SetFrameLimit(options.frameCount);
        controller.SetRequestedFramesPerSecond(options.framesPerSecond);
        const int status = controller.Run();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (status != 0 || controller.GetFramesRun() != s_Frames)
        {
            state.SkipWithError("the battle did not run its frames");
            return;
        }
        const double gameSeconds = static_cast<double>(controller.GetFramesRun()) / kFramesPerSecond;
        state.counters["game_seconds"] = gameSeconds;
        state.counters["game_seconds_per_second"] = gameSeconds / seconds;
    }
}
BENCHMARK(DemoBattle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--battle-frames=", 16) == 0)
            s_Frames = std::max(1, std::atoi(argv[i] + 16));
    }
    // The collector starts first, on the main thread, as in the player.
    osk::CollectorOptions collector;
    collector.incremental = true;
    if (!osk::StartCollector(collector))
        return 1;
    char pattern[] = "/tmp/tevra-game-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    s_Folder = pattern;
    const std::string command =
        std::string("'") + TEVRA_DATABUILDER_PATH + "' bundle '" + s_Folder + "/bundle' >/dev/null";
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "DataBuilder could not write the bundle\n");
        return 1;
    }
    std::vector<char*> kept = {argv[0]};
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--battle-frames=", 16) != 0)
            kept.push_back(argv[i]);
    }
    int keptCount = static_cast<int>(kept.size());
    kept.push_back(nullptr);
    benchmark::Initialize(&keptCount, kept.data());
    if (benchmark::ReportUnrecognizedArguments(keptCount, kept.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(s_Folder, ignored);
    osk::StopCollector();
    return 0;
}
