/*
 * Takes the shell's own options out of the command line, checks them and puts them into effect on
 * the platform, leaving the other arguments for the engine. Parsing runs to the end of the line
 * before anything is applied, so the order in which options are given does not decide the order in
 * which they take effect. A bad option or value prints the problem and the usage and yields an
 * error result. The scene name is the exception: it can be checked only after the bundle's scene
 * list is loaded, in a separate call that uses the program name remembered here.
 */
#include "Classes/ShellOptions.h"
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "Classes/RenderingAPISelection.h"
#include "Platform/AudioKit/fmod.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/GameKit/GameKitState.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "Platform/Security/SecTrust.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/VerboseConsole.h"
#include "Runtime/PreloadManager/PreloadManager.h"

namespace
{
// Given to TimeManager as a plain function. It asks the main run loop at each call, so game time
// follows whatever clock the loop runs on.
double RunLoopClock()
{
    return NSRunLoop::mainRunLoop()->currentTime();
}

// Marks the arguments that belong to the shell. Others, such as -batchmode, stay in the command
// line.
const char kShellPrefix[] = "--shell-";
// The program name the usage is printed with after the options were taken.
std::string s_ProgramName = "TevraPlayer";

// Also true when the text is the prefix and nothing more, so a bare "--shell-" is treated as an
// option and refused as unknown.
bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// "<w>x<h>" or "<w>x<h>@<scale>", each a positive number.
bool ParseScreen(const char* text, ShellOptions& options)
{
    // Read into locals first, so a bad value leaves the options as they were and a good one sets
    // all three together: "375x812@3" gives 375, 812 and 3.
    double width = 0.0, height = 0.0, scale = 0.0;
    if (!ParseScreenSize(text, width, height, scale))
        return false;
    options.screenWidth = width;
    options.screenHeight = height;
    options.screenScale = scale;
    return true;
}

// Serves both --shell-fps and --shell-max-fps.
bool ParseRate(const char* text, int& rate)
{
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    // No digits leave end at the start, and "60fps" leaves it at "f". A number too large for long
    // comes back as the largest long, which the upper limit refuses, so errno need not be looked
    // at.
    if (end == text || *end != '\0' || value < 1 || value > 1000)
        return false;
    rate = static_cast<int>(value);
    return true;
}

// A frame count: 1 to 100000000.
bool ParseCount(const char* text, int& count)
{
    // Works as ParseRate does; the upper limit also keeps the value within an int for the cast
    // below.
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 100000000)
        return false;
    count = static_cast<int>(value);
    return true;
}

// A seed: any 32-bit signed integer, in decimal.
bool ParseSeed(const char* text, int32_t& seed)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good seed fail.
    errno = 0;
    const long long value = strtoll(text, &end, 10);
    // Negative seeds are taken. 2147483647 is the largest accepted; 2147483648 still fits long
    // long and is refused by the range.
    if (end == text || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    seed = static_cast<int32_t>(value);
    return true;
}

// Returns the error result so that a caller can report and leave in one statement. The offending
// text is printed in quotes after the problem.
ShellOptionsResult Refuse(const char* programName, const char* problem, const char* option)
{
    fprintf(stderr, "%s: %s '%s'\n", programName, problem, option);
    PrintShellUsage(programName, stderr);
    return kShellOptionsError;
}

// A bundle's path is absolute, as the system hands it to an application; the engine changes its
// current folder to the data folder, so a path relative to where the player was started would
// stop naming the bundle. A relative path is taken from the working folder here, once.
bool SetBundleFolder(const char* folder)
{
    // An absolute path is handed on as it is.
    if (folder[0] == '/')
        return SetApplicationBundlePath(folder);
    char workingFolder[PATH_MAX];
    // getcwd gives null when the folder's path does not fit the buffer, and the bundle path is
    // then left unset.
    if (getcwd(workingFolder, sizeof(workingFolder)) == nullptr)
        return false;
    std::string absolute(workingFolder);
    // "." is the working folder itself and adds nothing. Started in /work, "game" becomes
    // /work/game, while "../game" becomes /work/../game: the path is joined, not simplified.
    if (strcmp(folder, ".") != 0)
        absolute.append("/").append(folder);
    return SetApplicationBundlePath(absolute.c_str());
}

// The options take effect on the platform: bundle and home first, since the rest may read them.
ShellOptionsResult Apply(const char* programName, ShellOptions& options)
{
    // A null text field means that its option was not given, and the step is skipped. Steps take
    // effect one by one, so an error further down leaves the earlier ones in place; the caller
    // should end the launch on an error result.
    if (options.bundleFolder != nullptr && !SetBundleFolder(options.bundleFolder))
    {
        fprintf(stderr, "%s: the --shell-bundle folder path is longer than %d characters\n", programName, PATH_MAX);
        return kShellOptionsError;
    }
    if (options.homeFolder != nullptr && !SetHomeDirectory(options.homeFolder))
        return Refuse(programName, "--shell-home needs an absolute folder path shorter than PATH_MAX, not",
                      options.homeFolder);
    if (options.gameCenter != nullptr && !gamekit::ApplyShellOption(options.gameCenter))
        return Refuse(programName, "--shell-game-center takes signed-in, signs-in, signed-out or absent, not",
                      options.gameCenter);
    // The launch's value of the seed preference: read before what is stored, never written.
    NSUserDefaults::standardUserDefaults()->setArgumentValue(NSPropertyListValue::Integer(options.seed),
                                                            kShellSeedPreference);
    // The scene list is known once the bundle's settings are loaded: ShellSceneIsInBundle checks it.
    PlayerSetFirstSceneName(core::string(options.sceneName != nullptr ? options.sceneName : ""));
    // Model, name and version are passed on only when given; otherwise the platform keeps its own
    // values.
    if (options.model != nullptr)
        uikit::SetModelIdentifier(options.model);
    if (options.deviceName != nullptr)
        uikit::SetDeviceName(options.deviceName);
    if (options.systemVersion != nullptr)
        uikit::SetSystemVersion(options.systemVersion);
    // Zero means not given, since the parsers accept only positive values. Either option alone is
    // enough to replace the screen list.
    if (options.screenWidth > 0.0 || options.maximumFramesPerSecond > 0)
    {
        // Starts from the type's own defaults, so --shell-max-fps 120 alone changes the rate and
        // keeps the default size and scale.
        UIScreenDescription screen;
        if (options.screenWidth > 0.0)
        {
            screen.width = options.screenWidth;
            screen.height = options.screenHeight;
            screen.scale = options.screenScale;
        }
        if (options.maximumFramesPerSecond > 0)
            screen.maximumFramesPerSecond = options.maximumFramesPerSecond;
        // The list has one entry, the main screen; others join it through screen-connect events.
        uikit::SetScreens({screen});
    }
    // The whole file is read before the run starts, so a bad line stops the launch instead of
    // surfacing at its tick.
    if (options.eventsFile != nullptr)
    {
        ShellEventsError error;
        if (!LoadShellEvents(options.eventsFile, options.events, error))
        {
            if (error.line > 0)
                fprintf(stderr, "%s: --shell-events %s:%d: %s\n", programName, options.eventsFile, error.line,
                        error.message.c_str());
            else
                fprintf(stderr, "%s: --shell-events %s %s\n", programName, options.eventsFile, error.message.c_str());
            PrintShellUsage(programName, stderr);
            return kShellOptionsError;
        }
    }
    // Prepared now, so that a problem with the folder ends the launch before a frame is drawn. The
    // preparation supplies the wording of the problem itself.
    if (options.pngFolder != nullptr)
    {
        std::string problem;
        if (!PrepareShellPngFolder(options.pngFolder, problem))
        {
            fprintf(stderr, "%s: --shell-png: %s\n", programName, problem.c_str());
            PrintShellUsage(programName, stderr);
            return kShellOptionsError;
        }
    }
    // At most one of the two flags is set, because both come from the same option value; with
    // neither set the null interface is chosen.
    SetShellGraphicsInterface(options.openGLES ? kShellGraphicsOpenGLES
                              : options.metal  ? kShellGraphicsMetal
                                               : kShellGraphicsNull);
    if (options.caFile != nullptr)
    {
        // Refused now rather than at the first secure request, which would then trust nothing.
        FILE* ca = fopen(options.caFile, "rb");
        // Opening proves only that the file can be read. Its contents are not examined here.
        if (ca == nullptr)
            return Refuse(programName, "--shell-ca-file needs a readable file of PEM certificates, not", options.caFile);
        fclose(ca);
        SecTrustSetAnchorFile(options.caFile);
    }
    else
        SecTrustSetAnchorFile(std::string());
    if (options.audioWavFile != nullptr)
    {
        // Made (empty) now, so that a path that cannot be written is refused before anything runs.
        // The engine works in the data folder: a relative path is taken from where the player started.
        std::string path = options.audioWavFile;
        char here[PATH_MAX];
        // Started in /work, "out.wav" becomes /work/out.wav. If the working folder cannot be had,
        // the path stays relative.
        if (!path.empty() && path[0] != '/' && getcwd(here, sizeof(here)) != nullptr)
            path = std::string(here) + "/" + path;
        // Opening for writing empties a file that already exists, so the previous recording is
        // lost even if a later step of the launch fails. An empty name is not opened and counts as
        // a failure.
        FILE* wav = options.audioWavFile[0] != '\0' ? fopen(path.c_str(), "wb") : nullptr;
        if (wav == nullptr)
            return Refuse(programName, "--shell-audio-wav needs a file that can be written, not", options.audioWavFile);
        fclose(wav);
        FMOD_SetAutomaticWavPath(path.c_str());
    }
    else
        FMOD_SetAutomaticWavPath(nullptr);
    SetVerboseConsole(options.verbose);
    if (options.virtualClock)
    {
        // Switched first, so that the time RunLoopClock hands out is already the virtual one when
        // TimeManager begins to use it.
        NSRunLoop::mainRunLoop()->setVirtualClock(true);
        // Game time follows the same clock, so a run gives the same frames on any machine.
        TimeManager::SetRealClock(&RunLoopClock);
        // Loads too: the loading thread works while the frames wait for it, so that a load
        // integrates at the same frame however fast the machine is.
        PreloadManager::SetFrameLockedLoading(true);
    }
    return kShellOptionsOk;
}
} // namespace

// Goes to standard output when help was asked for and to standard error after a mistake. The text
// is a printf format that takes the program name twice, so a percent sign added to it must be
// doubled. It repeats limits and defaults that are enforced elsewhere, such as the 1 to 1000 of
// ParseRate, so a change there needs one here.
void PrintShellUsage(const char* programName, FILE* stream)
{
    fprintf(stream,
            "Usage: %s [--shell-<option> ...] [engine arguments...]\n"
            "       %s --help\n"
            "  --shell-bundle <folder>         the application bundle: the folder holding \"Data\"\n"
            "                                  (default: the folder of the executable)\n"
            "  --shell-home <folder>           the home folder (absolute) of the user's folders\n"
            "  --shell-model <identifier>      the device model to act as, such as iPhone10,3\n"
            "  --shell-device-name <name>      the device's name\n"
            "  --shell-system-version <text>   the system version the device reports\n"
            "  --shell-screen <w>x<h>[@scale]  the main screen's size in points and its scale\n"
            "  --shell-max-fps <rate>          the main screen's maximum frame rate (1 to 1000)\n"
            "  --shell-fps <rate>              the frame rate to run at (1 to 1000, at most the\n"
            "                                  screen's maximum; default: the target frame rate)\n"
            "  --shell-virtual-clock           time advances without sleeping\n"
            "  --shell-frames <count>          terminate after that many frame periods: frames,\n"
            "                                  and ticks without a frame while resigned or paused\n"
            "                                  (default: run until the game quits)\n"
            "  --shell-game-center <state>     the Game Center player: signed-in, signs-in (when\n"
            "                                  asked), signed-out (the default) or absent\n"
            "  --shell-scene <name>            the scene to start with, by its name or path in the\n"
            "                                  bundle's scene list (default: the list's first)\n"
            "  --shell-seed <number>           the seed of the game's random numbers, a 32-bit\n"
            "                                  integer (default 55)\n"
            "  --shell-graphics <interface>    null (the default; draws nothing), opengles (on\n"
            "                                  the headless EGL display; without EGL: null) or\n"
            "                                  metal (over the recording Metal layer)\n"
            "  --shell-png <folder>            write presented frames there as frame-000060.png\n"
            "                                  (RGBA, the view's pixel size)\n"
            "  --shell-png-frames <list>       the frames to write, counted from 1: comma-\n"
            "                                  separated N, A-B, or A/S for A and every S-th\n"
            "                                  after it (default 60/60)\n"
            "  --shell-audio-wav <file>        write the sound as a WAV file (16-bit PCM stereo),\n"
            "                                  exactly the run's time (default: no sound)\n"
            "  --shell-ca-file <file>          trust the PEM certificate authorities of the file\n"
            "                                  instead of the system's for https requests\n"
            "  --shell-skip-intro              go straight to the first scene: the intro movie\n"
            "                                  (Data/Raw/Intro.mov, played full-screen at a launch\n"
            "                                  without --shell-scene; a touch ends it) is not shown\n"
            "  --shell-verbose                 also log the start-up detail: the graphics\n"
            "                                  driver's extensions, each worker thread, script\n"
            "                                  classes of subsystems this build lacks\n"
            "  --shell-events <file>           outside events by frame-pump tick, one a line\n"
            "                                  (\"#\" starts a comment; ticks may not go back):\n"
            "      <tick> rotate <1-4>                    1 portrait, 2 upside down, 3 landscape\n"
            "                                             right, 4 landscape left\n"
            "      <tick> resign | activate\n"
            "      <tick> screen-connect <w>x<h>[@scale]  a second screen, size in points\n"
            "      <tick> screen-disconnect <index>       1 or more (the main screen stays)\n"
            "      <tick> touch <phase> <finger> <x> <y>  began, moved, stationary, ended or\n"
            "                                             cancelled; finger 0-1000; points\n"
            "      <tick> key <key> [<modifier>...]       a character, or space, tab, return,\n"
            "                                             backspace, escape, up, down, left,\n"
            "                                             right, none; caps, shift, ctrl, alt,\n"
            "                                             cmd, numpad\n"
            "      <tick> text <text>                     typed into the open keyboard (the rest\n"
            "                                             of the line)\n"
            "      <tick> text-done | text-cancel         the keyboard's Done or Cancel\n"
            "      <tick> controller-connect <vendor> <extended|basic> [wired] [motion]\n"
            "      <tick> controller-disconnect <joystick>\n"
            "      <tick> controller-button <joystick> <button> <0-1>   up right down left l1 r1\n"
            "                                             l2 r2 y b a x l3 r3 menu options\n"
            "      <tick> controller-axis <joystick> <lx|ly|rx|ry> <-1-1>\n"
            "      <tick> controller-pause <joystick>     joysticks count from 1\n"
            "      <tick> open-url <url> [<source-application>]\n"
            "      <tick> user-activity <http or https url>\n"
            "      <tick> local-notification [<alert text>]\n"
            "      <tick> background-url-session <identifier>\n"
            "      <tick> status-bar-orientation <1-4>\n"
            "Engine arguments are switches such as -batchmode and boot options such as\n"
            "-key value, which replace the values of Data/boot.config for their key.\n",
            programName, programName);
}

// Compacts argv in place and lowers argc, so that on success just the program name and the
// arguments without the shell's prefix remain. argc changes only after the whole line has been
// parsed; after a bad option entries may already have moved, and the array should not be used as a
// command line any more.
ShellOptionsResult ExtractShellOptions(int& argc, char** argv, ShellOptions& options)
{
    // Without even a program name there is nothing to parse, and no option or default is applied.
    if (argv == nullptr || argc < 1)
        return kShellOptionsOk;
    const char* programName = argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "TevraPlayer";
    // Kept for ShellSceneIsInBundle, which runs later and has no argv at hand.
    s_ProgramName = programName;
    // Asking for help runs nothing else, wherever it stands.
    for (int i = 1; i < argc; ++i)
    {
        // This pass comes before parsing, so --help is found even where it would have been another
        // option's value, and argv is still unchanged when it returns.
        if (argv[i] != nullptr && strcmp(argv[i], "--help") == 0)
        {
            PrintShellUsage(programName, stdout);
            return kShellOptionsHelp;
        }
    }
    // Pairs an option with the field that takes its text, so a new option of this kind needs a row
    // and a field but no branch in the loop.
    struct TextOption
    {
        const char* name;
        const char* ShellOptions::*field;
    };
    // Values are stored as pointers to the argument strings, not as copies, so those strings must
    // live as long as the options are used. What needs checking is checked in Apply.
    static const TextOption kTextOptions[] = {
        {"--shell-bundle", &ShellOptions::bundleFolder},
        {"--shell-home", &ShellOptions::homeFolder},
        {"--shell-model", &ShellOptions::model},
        {"--shell-device-name", &ShellOptions::deviceName},
        {"--shell-system-version", &ShellOptions::systemVersion},
        {"--shell-events", &ShellOptions::eventsFile},
        {"--shell-game-center", &ShellOptions::gameCenter},
        {"--shell-scene", &ShellOptions::sceneName},
        {"--shell-png", &ShellOptions::pngFolder},
        {"--shell-audio-wav", &ShellOptions::audioWavFile},
        {"--shell-ca-file", &ShellOptions::caFile},
    };
    // Remembers whether a frame list was given, so that the default list is parsed only in its
    // absence.
    bool framesGiven = false;

    // The next place to write a kept argument. It starts after the program name and does not
    // overtake i, so no argument is overwritten before it is read. From "p -batchmode --shell-fps
    // 30 -x", -batchmode stays at 1, -x moves to 2 and argc becomes 3.
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        // Null entries are kept too, which spares the comparisons below from meeting one.
        if (argument == nullptr || !StartsWith(argument, kShellPrefix))
        {
            argv[kept++] = argv[i];
            continue;
        }
        // The three switches without a value come first, so the value check further down does not
        // concern them.
        if (strcmp(argument, "--shell-virtual-clock") == 0)
        {
            options.virtualClock = true;
            continue;
        }
        if (strcmp(argument, "--shell-skip-intro") == 0)
        {
            options.skipIntro = true;
            continue;
        }
        if (strcmp(argument, "--shell-verbose") == 0)
        {
            options.verbose = true;
            continue;
        }
        // Options whose value is parsed or compared rather than stored as text. A new one needs
        // its name here and its own branch below: the last branch tests no name and reads its
        // value as the maximum frame rate.
        const bool takesValue = strcmp(argument, "--shell-screen") == 0 || strcmp(argument, "--shell-max-fps") == 0 ||
                                strcmp(argument, "--shell-fps") == 0 || strcmp(argument, "--shell-frames") == 0 ||
                                strcmp(argument, "--shell-seed") == 0 || strcmp(argument, "--shell-graphics") == 0 ||
                                strcmp(argument, "--shell-png-frames") == 0;
        const TextOption* textOption = nullptr;
        for (const TextOption& candidate : kTextOptions)
        {
            if (strcmp(argument, candidate.name) == 0)
                textOption = &candidate;
        }
        // Anything with the shell's prefix that is in neither group is an error, so a misspelt
        // option does not slip through to the engine.
        if (textOption == nullptr && !takesValue)
            return Refuse(programName, "unknown option", argument);
        // The next argument is the value whatever it looks like: after --shell-home,
        // "--shell-verbose" would be taken as the folder. A missing or empty one is refused.
        if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0')
            return Refuse(programName, "a value is needed after", argument);
        // Advancing i steps over the value, so neither the option nor its value is kept for the
        // engine.
        const char* value = argv[++i];
        if (textOption != nullptr)
            options.*(textOption->field) = value;
        else if (strcmp(argument, "--shell-graphics") == 0)
        {
            if (strcmp(value, "opengles") != 0 && strcmp(value, "null") != 0 && strcmp(value, "metal") != 0)
                return Refuse(programName, "--shell-graphics takes null, opengles or metal, not", value);
            // Both flags are set anew each time, so when the option is repeated the last value
            // wins; "null" clears both.
            options.openGLES = strcmp(value, "opengles") == 0;
            options.metal = strcmp(value, "metal") == 0;
        }
        else if (strcmp(argument, "--shell-png-frames") == 0)
        {
            if (!ParseShellFrameList(value, options.pngFrames))
                return Refuse(programName, "--shell-png-frames takes frames N, A-B or A/S, comma-separated, not", value);
            framesGiven = true;
        }
        else if (strcmp(argument, "--shell-screen") == 0   ? !ParseScreen(value, options)
                 : strcmp(argument, "--shell-frames") == 0 ? !ParseCount(value, options.frameCount)
                 : strcmp(argument, "--shell-fps") == 0    ? !ParseRate(value, options.framesPerSecond)
                 : strcmp(argument, "--shell-seed") == 0   ? !ParseSeed(value, options.seed)
                                                           : !ParseRate(value, options.maximumFramesPerSecond))
            return Refuse(programName, "a bad value follows", argument);
    }
    // Clears the places left at the end, so that argv stays null-terminated at the new argc. With
    // no shell options kept equals argc and nothing is touched.
    for (int i = kept; i < argc; ++i)
        argv[i] = nullptr;
    argc = kept;
    if (!framesGiven)
        ParseShellFrameList(kDefaultShellPngFrames, options.pngFrames);
    // Reached only when the whole line parsed, so a mistake found by the loop leaves the platform
    // as it was.
    return Apply(programName, options);
}

// To be called once the bundle's settings are loaded, because the scene's index is known only
// then. On false the problem and the usage have already been printed.
bool ShellSceneIsInBundle()
{
    const core::string& name = PlayerGetFirstSceneName();
    // An empty name means that no scene was asked for, which is fine; a negative index means that
    // the name was not found in the list.
    if (name.empty() || PlayerGetFirstSceneIndex() >= 0)
        return true;
    // The result of Refuse is not needed, since this function answers with a bool; it is called
    // for its message and the usage.
    Refuse(s_ProgramName.c_str(), "--shell-scene names no scene of the bundle's scene list:", name.c_str());
    return false;
}
