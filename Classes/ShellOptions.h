#pragma once
// The player's own options. They start with "--shell-" and are removed from the arguments
// before the engine reads its switches and boot options:
//
//   --shell-bundle <folder>         the application bundle: the folder holding "Data"
//                                   (default: the folder of the executable)
//   --shell-home <folder>           the home folder (absolute) the user's folders live under
//   --shell-model <identifier>      the device model the player acts as ("iPhone10,3")
//   --shell-device-name <name>      the device's name
//   --shell-system-version <text>   the system version the device reports
//   --shell-screen <w>x<h>[@scale]  the main screen's size in points and its scale
//   --shell-max-fps <rate>          the main screen's maximum frame rate (1 to 1000)
//   --shell-fps <rate>              the frame rate the frame pump asks for (1 to 1000; the
//                                   screen's maximum caps it; default: the target frame rate)
//   --shell-virtual-clock           the run loop's clock advances without sleeping; the frames
//                                   wait for the loading thread, so loads integrate at the
//                                   same frame on any machine
//   --shell-frames <count>          the application terminates after that many frame
//                                   periods: frames run, and frame-pump ticks on which no
//                                   frame ran (resigned or paused) (default: it runs until
//                                   the engine asks to quit)
//   --shell-events <file>           outside events stamped with frame-pump ticks (rotations,
//                                   resign and activate, screens connecting and disconnecting;
//                                   ShellEvents.h); a bad line is refused with its number
//   --shell-game-center <state>     the Game Center player: signed-in (from the start),
//                                   signs-in (when the game asks), signed-out (sign-in is
//                                   refused; the default) or absent (no Game Center)
//   --shell-scene <name>            the scene the player starts with, by its name or path in
//                                   the bundle's scene list (default: the list's first); a
//                                   name the bundle does not list ends the launch with status 2
//   --shell-seed <number>           the seed of the game's random numbers, a 32-bit integer
//                                   (default 55); the game reads it as the launch's value of
//                                   the preference "BattleSeed", which is never stored
//   --shell-graphics <interface>    null (the default: the null device, which draws nothing)
//                                   or opengles (OpenGL ES on the headless EGL display; without
//                                   EGL the player says so once and draws through the null device)
//                                   or metal (Metal over the recording Metal layer)
//   --shell-png <folder>            presented frames of the main display are written there as
//                                   frame-000060.png (RGBA, the view's pixel size); the folder
//                                   is made when missing
//   --shell-png-frames <list>       the frames written, counted from 1: comma-separated N, A-B,
//                                   or A/S for A and every S-th after it (default 60/60)
//   --shell-audio-wav <file>        the automatic audio output writes the mix there as a WAV
//                                   file (16-bit PCM stereo at the output's rate), exactly the
//                                   run's time of sound; without it the output makes no sound
//   --shell-skip-intro              the launch goes straight to the first scene; without it a
//                                   launch without --shell-scene first plays the bundle's
//                                   intro movie (Data/Raw/Intro.mov) full-screen, the engine
//                                   paused, until it ends or a touch cancels it
//   --shell-verbose                 the console also carries the start-up detail: the graphics
//                                   driver's extension list, each worker thread, the script
//                                   classes of subsystems this build lacks
//   --help                          prints the usage on standard output; nothing runs
#include <cstdint>
#include <cstdio>
#include <vector>
#include "Classes/ShellEvents.h"
#include "Classes/ShellPngFrames.h"

// The seed a run without --shell-seed gives the game.
constexpr int32_t kDefaultShellSeed = 55;
// The intro movie a launch plays, inside the bundle.
constexpr const char kShellIntroMoviePath[] = "Data/Raw/Intro.mov";
// The preference through which the game reads the seed.
constexpr const char kShellSeedPreference[] = "BattleSeed";

struct ShellOptions
{
    const char* bundleFolder = nullptr;
    const char* homeFolder = nullptr;
    const char* model = nullptr;
    const char* deviceName = nullptr;
    const char* systemVersion = nullptr;
    double screenWidth = 0.0; // 0: the platform's default screen
    double screenHeight = 0.0;
    double screenScale = 0.0;
    int maximumFramesPerSecond = 0;
    int framesPerSecond = 0; // 0: the target frame rate
    bool virtualClock = false;
    int frameCount = 0; // 0: no limit
    const char* eventsFile = nullptr;
    const char* gameCenter = nullptr;
    const char* sceneName = nullptr;
    int32_t seed = kDefaultShellSeed;
    bool openGLES = false;            // --shell-graphics opengles
    bool metal = false;               // --shell-graphics metal
    const char* pngFolder = nullptr;  // --shell-png
    ShellFrameList pngFrames;         // --shell-png-frames, else kDefaultShellPngFrames
    const char* audioWavFile = nullptr; // --shell-audio-wav
    const char* caFile = nullptr;       // --shell-ca-file
    bool verbose = false;               // --shell-verbose
    bool skipIntro = false;             // --shell-skip-intro
    std::vector<ShellEvent> events; // read from eventsFile
};

enum ShellOptionsResult
{
    kShellOptionsOk,
    kShellOptionsError, // unknown option, missing or bad value; usage has been printed
    kShellOptionsHelp,  // --help: the usage has been printed on standard output, nothing applied
};

// Takes the shell options out of argv (in place; argc shrinks, the program name and the order
// of the other arguments stay, argv[argc] stays null), fills options and applies them to the
// platform (bundle, home folder, device facts, screen, clock).
ShellOptionsResult ExtractShellOptions(int& argc, char** argv, ShellOptions& options);

// Once the bundle's build settings are loaded: true when no --shell-scene was given or the
// bundle lists the scene it names; otherwise false, with the reason and the usage printed on
// standard error.
bool ShellSceneIsInBundle();

// The options and every line the events file takes.
void PrintShellUsage(const char* programName, FILE* stream);
