// The sample bundle's battles, run by the player's shell as TevraPlayer runs them, on the virtual
// clock at 60 frames a second without pacing: the measure is game seconds simulated per
// wall-clock second over the whole run (start-up and the scene's load included, a small share of
// a long run). DemoBattle is the arena's self-running battle for a fixed length (--battle-frames=N,
// default 3600, a minute of play); WholeMatch is the run command's bot-versus-bot match from its
// start to its result, however long it takes. The engine starts once per process, so a process
// runs one battle, as one iteration: pick it with --benchmark_filter=DemoBattle or =WholeMatch.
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

// The match ends the run by itself well before this many frames (its report's time limit is
// 600 game seconds).
constexpr int kMatchFrameLimit = 40000;
bool s_EngineRan = false;

struct PlayerRun
{
    int status = -1;
    int frames = 0;
    double seconds = 0.0;
};

// One run of the player on the bundle's scene for at most the frames, timed; false (the state
// told why) when the shell refuses its options or the engine already ran in this process.
bool RunPlayer(benchmark::State& state, const char* scene, int frameLimit, PlayerRun& run)
{
    if (s_EngineRan)
    {
        state.SkipWithError("the engine runs once a process: pick one battle with --benchmark_filter");
        return false;
    }
    s_EngineRan = true;
    const std::string bundle = s_Folder + "/bundle";
    const std::string home = s_Folder + "/home";
    const std::string frames = std::to_string(frameLimit);
    const std::string fps = std::to_string(kFramesPerSecond);
    std::vector<std::string> arguments = {"GameBenchmarks", "--shell-bundle", bundle,   "--shell-home",
                                          home,             "--shell-scene",  scene,    "--shell-virtual-clock",
                                          "--shell-frames", frames,           "--shell-fps", fps,
                                          "-stackTraceLogType", "None"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());
    ShellOptions options;
    if (ExtractShellOptions(argc, argv.data(), options) != kShellOptionsOk)
    {
        state.SkipWithError("the shell refused its options");
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    ShellEarlyInit();
    InstallShellInputGlue();
    TevraPreInit(argc, argv.data(), ShellBundleFolder());
    TevraAppController controller(GetTevraEngineEntries());
    controller.SetFrameLimit(options.frameCount);
    controller.SetRequestedFramesPerSecond(options.framesPerSecond);
    // A quit the game asks for ends the run loop, as in the player.
    controller.SetQuitHandler([](void* running) { static_cast<TevraAppController*>(running)->RequestTermination(); },
                              &controller);
    run.status = controller.Run();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.frames = controller.GetFramesRun();
    state.SetIterationTime(run.seconds);
    return true;
}

void Report(benchmark::State& state, const PlayerRun& run)
{
    const double gameSeconds = static_cast<double>(run.frames) / kFramesPerSecond;
    state.counters["game_seconds"] = gameSeconds;
    state.counters["game_seconds_per_second"] = gameSeconds / run.seconds;
}

void DemoBattle(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlayerRun run;
        if (!RunPlayer(state, "Arena", s_Frames, run))
            return;
        if (run.status != 0 || run.frames != s_Frames)
        {
            state.SkipWithError("the battle did not run its frames");
            return;
        }
        Report(state, run);
    }
}
BENCHMARK(DemoBattle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void WholeMatch(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlayerRun run;
        if (!RunPlayer(state, "BotMatch", kMatchFrameLimit, run))
            return;
        // The match report quits with status 0 once a side has won, 1 past its time limit.
        if (run.status != 0 || run.frames >= kMatchFrameLimit)
        {
            state.SkipWithError("the match did not end in a victory");
            return;
        }
        Report(state, run);
    }
}
BENCHMARK(WholeMatch)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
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
