// Process entry of the player: takes out the shell's own options, pre-initialises the engine on
// the bundle folder and runs the application: launch, the first scene, frames, termination.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include "Classes/Devices/MotionSensors.h"
#include "Classes/InputEngineGlue.h"
#include "Classes/LibEntryPoint.h"
#include "Classes/ShellEarlyInit.h"
#include "Classes/ShellEvents.h"
#include "Classes/ShellOptions.h"
#include "Classes/ShellPngFrames.h"
#include "Classes/ShellTeardown.h"
#include "Classes/TevraAppController.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/MediaClock.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "PlatformDependent/iPhonePlayer/PlayerStartup.h"
#include "PlatformDependent/iPhonePlayer/PresentedFrameSink.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Logging/VerboseConsole.h"

int main(int argc, char** argv)
{
    // The script collector starts first, on the main thread, before any other thread exists. It
    // collects incrementally: the frames' spare time goes to it (TimeManager::FramePacing).
    osk::CollectorOptions collector;
    collector.incremental = true;
    if (!osk::StartCollector(collector))
        return 1;
    ShellOptions options;
    const ShellOptionsResult parsed = ExtractShellOptions(argc, argv, options);
    if (parsed == kShellOptionsHelp)
    {
        osk::StopCollector();
        return 0;
    }
    if (parsed != kShellOptionsOk)
        return 2;
    // Console lines and log lines keep their order when the output is a pipe or a file.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    ShellEarlyInit();
    InstallShellInputGlue();
    // Movies play on the run loop's clock, so that they follow the virtual clock too.
    SetMediaClock([](void*) { return NSRunLoop::mainRunLoop()->currentTime(); }, nullptr);

    TevraPreInit(argc, argv, ShellBundleFolder());
    // The script assemblies are compiled in: there is nothing to register at run time.
    static const void* const kManagedModules[] = {nullptr};
    if (IsVerboseConsole())
        NSLog("-> registered managed modules %p\n", static_cast<const void*>(kManagedModules));
    ResetInputFlagsAtLaunch();
    // Writes to closed sockets report EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    // The presented frames asked for are written while the run goes on, off the render thread.
    std::unique_ptr<ShellPngFrameWriter> pngFrames;
    if (options.pngFolder != nullptr)
    {
        pngFrames = std::make_unique<ShellPngFrameWriter>(options.pngFolder, options.pngFrames);
        SetPresentedFrameSink(pngFrames.get());
        // The writing thread allocates through the engine's memory: it writes its last file and
        // ends inside the engine's cleanup, after the last present and before that memory goes.
        SetTevraBeforeShutdownHook(
            [](void* writer)
            {
                SetPresentedFrameSink(nullptr);
                static_cast<ShellPngFrameWriter*>(writer)->Finish();
            },
            pngFrames.get());
    }

    int status = 0;
    int framesRun = 0;
    {
        TevraAppController controller(GetTevraEngineEntries());
        InstallTerminationSignals();
        controller.SetFrameLimit(options.frameCount);
        // The intro movie opens a launch into the game's first scene; a launch into a scene of
        // the user's choosing, or one asked to skip it, goes straight there.
        if (!options.skipIntro && options.sceneName == nullptr)
        {
            const std::string intro = std::string(ShellBundleFolder()) + "/" + kShellIntroMoviePath;
            if (access(intro.c_str(), R_OK) == 0)
                controller.SetLaunchMovie(AVFileURLWithPath(intro));
            else
                NSLog("No intro movie at %s: the launch goes straight to the first scene.\n", intro.c_str());
        }
        controller.SetRequestedFramesPerSecond(options.framesPerSecond);
        ShellEventPlayer events(std::move(options.events), controller);
        controller.SetTickObserver(
            [](int64_t tick, void* player) { static_cast<ShellEventPlayer*>(player)->ApplyDueEvents(tick); }, &events);
        // A quit asked for by the game ends the run loop like any termination, so the process
        // ends through the same path.
        controller.SetQuitHandler(
            [](void* running) { static_cast<TevraAppController*>(running)->RequestTermination(); }, &controller);
        status = controller.Run();
        framesRun = controller.GetFramesRun();
    }
    if (pngFrames != nullptr)
    {
        // Finished already when the engine was cleaned up; this covers a launch that never got
        // that far.
        SetTevraBeforeShutdownHook(nullptr, nullptr);
        SetPresentedFrameSink(nullptr);
        pngFrames->Finish();
    }
    printf("Ran %d frame%s; the engine has shut down.\n", framesRun, framesRun == 1 ? "" : "s");
    // The controller has gone with its timers and views; the shell's process-lived objects go
    // next, in order, before static destruction takes the platform objects they use.
    ShellTeardown();
    // The collector's finaliser thread and the monitors it keeps outside its heap go last.
    osk::StopCollector();
    return status;
}
