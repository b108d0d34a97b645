/*
 * Runs the DataBuilder command line. RunDataBuilder takes the first argument as the command's name
 * and hands the rest to that command's function, which parses its options, lets a builder, writer
 * or inspector declared in another header do the work, and turns the outcome into an exit code.
 * Engine console output is sent to err for as long as the call lasts, through a print hook and the
 * static stream it writes to. Help goes to out, while usage errors and reasons for failure go to
 * err, so out carries nothing but what was asked for.
 */
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/MovieInspector.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include "DataBuilder/AnimationContent.h"
#include "DataBuilder/ClipScriptAssets.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "DataBuilder/ArchiveInspector.h"
#include "DataBuilder/ArchiveWriter.h"
#include "DataBuilder/CrunchStreamInspector.h"
#include "DataBuilder/AudioMixerConstantInspector.h"
#include "DataBuilder/EventArchiveFile.h"
#include "DataBuilder/GIDataFileInspector.h"
#include "DataBuilder/SampleBankInspector.h"
#include "DataBuilder/SampleBankVorbisEncoder.h"
#include "DataBuilder/MaterialContent.h"
#include "DataBuilder/MeshContent.h"
#include "DataBuilder/MeshInspector.h"
#include "DataBuilder/MetalDeviceShaderWriter.h"
#include "DataBuilder/NavMeshDataFile.h"
#include "DataBuilder/ShaderAssetFile.h"
#include "DataBuilder/SampleBundle.h"
#include "DataBuilder/SampleSerializedFile.h"
#include "DataBuilder/PlayerConnectionCommand.h"
#include "DataBuilder/ScriptMetadataInspector.h"
#include "DataBuilder/SerializedFileInspector.h"
#include "Modules/Animation/AnimationClip.h"
#include "DataBuilder/ParticleContent.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// RunInspect returns the inspectors' own results, 0 or 1, as the exit code and compares them with
// kExitOk, so these values cannot be renumbered here alone. A usage error is 2, which lets a
// script tell a wrong call from a refused file.
const int kExitOk = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

// Each command listed has its branch in RunDataBuilder; a new one needs both, or it is either
// unknown or undocumented.
const char* const kMainUsage = "Usage: DataBuilder <command> [options] [arguments]\n"
                               "\n"
                               "Builds and inspects the engine's data files.\n"
                               "\n"
                               "Commands:\n"
                               "  archive      write an archive from files and folders\n"
                               "  bundle       write the sample player bundle\n"
                               "  serialized   write a sample serialized file from objects built in memory\n"
                               "  navmesh      write a navigation data asset from a small description\n"
                               "  mesh         write a mesh asset from a glTF model or a generated shape\n"
                               "  material     write a material asset from a JSON description\n"
                               "  clip         write animation clips from a glTF model's animations or a JSON\n"
                               "               description\n"
                               "  particles    write a particle system prefab from a JSON description\n"
                               "  metal-shaders write the Metal device's own shaders as C++ source\n"
                               "  vorbis-setups write the audio kit's built-in Vorbis set-ups as C++ source\n"
                               "  events       write a container of the analytics event archive\n"
                               "  inspect      open an archive, a serialized file (navigation data included) or\n"
                               "               scripting metadata with the engine and report what it holds\n"
                               "  connect      send messages to a player's debug connection and print its replies\n"
                               "\n"
                               "Run 'DataBuilder <command> --help' for a command's options.\n";

// The defaults named here are not set in RunArchive: they are the initial values of
// ArchiveWriteOptions, apart from the blocks-info compression, which RunArchive copies from the
// blocks'. Change text and defaults together.
const char* const kArchiveUsage =
    "Usage: DataBuilder archive [options] OUT FILES-OR-FOLDER...\n"
    "\n"
    "Writes a \"TevraFS\" archive. A file is stored under its name, a folder's files under their\n"
    "paths inside the folder (with a folder node for each subfolder).\n"
    "\n"
    "Options:\n"
    "  --compression KIND        block compression: none, lz4, lz4hc, lzma (default lz4)\n"
    "  --blocks-info-compression KIND\n"
    "                            compression of the block table and directory (default: as blocks)\n"
    "  --block-size SIZE         bytes per block, with an optional K or M suffix (default 128K;\n"
    "                            at most 128M unless the blocks are stored or streamed)\n"
    "  --streamed                mark LZMA blocks streamed (decoded in 64 KiB windows)\n"
    "  --blocks-info-at-end      put the block table and directory at the end of the archive\n"
    "  --padded-header           write the padded header form\n"
    "  --no-directory            write no directory\n"
    "  --layout LAYOUT           fs (default), fs-as-web, archive, web or raw\n"
    "  --lzma-level N            LZMA preset level 0-9 (default 6)\n"
    "  -h, --help                show this text\n";

// RunBundle handles the options at the end of this text. The files described above them are
// WriteSampleBundle's work, so a change to what it writes needs this text changed too.
const char* const kBundleUsage =
    "Usage: DataBuilder bundle [--test-scripts] [--content FOLDER] [--analytics-server URL] OUT\n"
    "\n"
    "Writes the sample player bundle into the folder OUT (created when missing): its \"Data\"\n"
    "folder holds, loose and packed into the player data archive \"data.tevra3d\":\n"
    "  globalgamemanagers         the project-wide managers: player settings, tags, delayed calls,\n"
    "                             build settings listing the scenes \"level0\" and \"level1\", and\n"
    "                             the resource manager, which reaches the prefab \"prefabs/mech\",\n"
    "                             and the scripting manager naming the assemblies to load\n"
    "  globalgamemanagers.assets  the managers' preload data, listing the game's shaders\n"
    "                             \"Unlit/Texture\", \"Standard\", \"Lit/Diffuse\",\n"
    "                             \"Skybox/Procedural\", \"Interface/Transparent\" and \"Hidden/BlitCopy\"\n"
    "  resources.assets           the prefab \"Mech\" with a child \"Turret\"; with the game, its\n"
    "                             prefabs, textures, sounds and animation clips (\"animations/<name>\":\n"
    "                             the animations of the content's Models and the clips it describes in\n"
    "                             Animations/*.json), each reached by its resource path\n"
    "  level0, level1             the scenes: game objects with transforms in a hierarchy\n"
    "  sharedassets0.assets,      each scene's preload data (local ID 1) naming its shared\n"
    "  sharedassets1.assets       assets\n"
    "and the \"Managed\" folder with the scripting metadata file; beside them the built-in\n"
    "resources file \"tevra default resources\" holds the built-in shaders. Every shader is\n"
    "compiled from the content folder's \"Shaders\"; one that does not compile stops the bundle\n"
    "with each error as \"<file>:<line>: <reason>\" (exit 1). With the game compiled in, the\n"
    "game's content (side tags, layer names, and the map with its units and game behaviours, from\n"
    "the content folder's Project.json) is built into the managers and level0.\n"
    "Start the player on it with\n"
    "'TevraPlayer --shell-bundle OUT'; try 'DataBuilder inspect' on any of its files.\n"
    "\n"
    "Options:\n"
    "  --test-scripts  also place the test script behaviours (MessageRecorder, Toggler, Builder,\n"
    "                  ResourceReader, FieldReporter with its fields filled) on the game object\n"
    "                  \"Walker\" of level0, CoroutineRecorder on \"Torso\", SceneLoader,\n"
    "                  DeepLinkListener, GameProbe and DuelProbe on \"Arena\", and the text asset\n"
    "                  \"texts/greeting\" among\n"
    "                  the resources, for the test player that holds them\n"
    "                  (only a DataBuilder of a test build has them)\n"
    "  --content FOLDER  read the game's content and shaders from FOLDER instead of the source\n"
    "                  tree's Content\n"
    "  --analytics-server URL  turn analytics on in test mode, its configuration and event\n"
    "                  requests aimed at URL/config and URL/events (an http:// or https:// URL\n"
    "                  without spaces; for tests against a local server)\n"
    "  -h, --help      show this text\n";

// The default content folder is the TEVRA_CONTENT_FOLDER macro, fixed when the program is built,
// and RunMetalShaders appends "/Shaders" to whichever folder is used.
const char* const kMetalShadersUsage =
    "Usage: DataBuilder metal-shaders [--content FOLDER] OUT\n"
    "\n"
    "Compiles the Metal device's own shaders (Metal-*.glsl in the content's Shaders folder: the\n"
    "final blit and the in-pass clear) and writes them as the C++ source OUT, the engine's\n"
    "Runtime/GfxDevice/metal/MetalDeviceShaderSources.cpp.\n"
    "\n"
    "Options:\n"
    "  --content FOLDER  the content folder (default: the tree's Content)\n";

// The command takes no options but the help ones, since everything about the set-ups is decided in
// VorbisBuiltinSetupsSource.
const char* const kVorbisSetupsUsage =
    "Usage: DataBuilder vorbis-setups OUT\n"
    "\n"
    "Makes the Vorbis set-ups the audio kit holds built in (the identification and set-up headers\n"
    "of mono and stereo at 22050 and 44100 Hz, at the quality sample banks are encoded with)\n"
    "and writes them as the C++ source OUT, the kit's Platform/AudioKit/VorbisBuiltinSetups.cpp.\n";

// The kinds of file described here correspond to the tests in RunInspect, which picks an inspector
// by them; a new kind needs a test there and a paragraph here.
const char* const kInspectUsage =
    "Usage: DataBuilder inspect [--json] [--entry NAME] FILE\n"
    "\n"
    "Opens FILE with the engine's own readers and reports what it holds; an archive, a\n"
    "serialized file, the scripting metadata of a bundle's Managed folder, a crunch stream, a\n"
    "sample bank or a movie, told apart by their first bytes, or a real-time GI data file, told by\n"
    "its name.\n"
    "\n"
    "A movie (QuickTime or MPEG-4, as the intro in Data/Raw): its tracks as the video layer reads\n"
    "them, every picture decoded and every sound sample counted.\n"
    "\n"
    "An archive: its header, blocks and directory, then every file in it read through the\n"
    "archive file system, with the bytes read, whether the read failed or came short, and the\n"
    "SHA-256 of what was read.\n"
    "\n"
    "A serialized file: its header (version, byte order, sizes, data offset, engine version,\n"
    "target platform, whether it stores type trees), its stored types with their type trees, its\n"
    "objects (local ID, class, offset, size) with their fields decoded through the stored trees,\n"
    "its script references and its external files.\n"
    "\n"
    "The scripting metadata: its assemblies with their class counts and class-name hashes, and\n"
    "whether this program holds the same compiled code (what the player checks at start-up).\n"
    "\n"
    "A crunch stream (a crunched texture's data): its user-data words, format, size, levels and\n"
    "faces, where each level of each face lies and its sizes, after the engine unpacked it whole.\n"
    "\n"
    "A sample bank (\"FSB5\"): each sample as the audio kit's bank reader describes it: name,\n"
    "stored format, channels, rate, length in samples and bytes, loop and channel mask.\n"
    "\n"
    "A real-time GI data file (32 hexadecimal digits and iws.neo, vis, rsc.neo, rgb, ecm, caw,\n"
    "rpc.neo or pos): its GUID, platform, output or texture size, probe or point count and the\n"
    "lengths of its blocks.\n"
    "\n"
    "Animation clips in a serialized file (as 'DataBuilder clip' writes them): their range, wrap mode,\n"
    "sample rate and flags, each curve (kind, path, class, attribute, key count), how many rotation\n"
    "curves are stored compressed, and their events, read by the engine's clip reader; in JSON as\n"
    "each object's \"animationClip\".\n"
    "\n"
    "Particle systems in a serialized file (as 'DataBuilder particles' writes them): their main\n"
    "settings and each module in stored order with its switch and settings (curves and colours by\n"
    "mode, scalars and key counts), read by the engine's particle system reader; in JSON as each\n"
    "object's \"particleSystem\".\n"
    "\n"
    "Meshes in a serialized file: their vertex count, channels with formats and streams, sub-meshes,\n"
    "index format, bounds, compression level, readable flag and where their vertex data lies.\n"
    "\n"
    "Navigation data assets in a serialized file (as 'DataBuilder navmesh' writes them), in text:\n"
    "each asset read through the engine, its tiles added to a navigation mesh (converted first when\n"
    "stored in the other byte order), with their polygons, vertices, inner, border and off-mesh\n"
    "links and the areas of their polygons, then its off-mesh links and how many of their ends\n"
    "found a polygon. With --json they are loaded as well (and reported on nothing), so that\n"
    "both forms refuse the same files.\n"
    "\n"
    "A folder of the analytics event archive (one holding \"e\" or \"s\"): its name's seconds,\n"
    "counter and session key, its headers, position and dispatched mark, and its events with\n"
    "their flags, as the dispatcher loads them.\n"
    "\n"
    "Exits 0 when the engine opens the file, 1 with the engine's log entries when it refuses it.\n"
    "\n"
    "Options:\n"
    "  --entry NAME   FILE is an archive: inspect the serialized file NAME inside it, read\n"
    "                 through the archive mounted as the player mounts it\n"
    "  --json         print one JSON document instead of text\n"
    "  -h, --help     show this text\n";

// RunEvents checks only that there are two arguments. The description's lines are read by
// WriteEventContainer, which gets its path, not its text.
const char* const kEventsUsage =
    "Usage: DataBuilder events DESCRIPTION ARCHIVE\n"
    "\n"
    "Writes one container of the analytics event archive into the folder ARCHIVE (created when\n"
    "missing), with the engine's own container code, and prints its name. DESCRIPTION is a text\n"
    "file of lines ('#' starts a comment line):\n"
    "  session TEXT          the session header (the common header's JSON)\n"
    "  group TEXT            the group header: 2, or 3|URL\n"
    "  event [FLAGS] TEXT    one event, its flags a whole number (default 0)\n"
    "  position N            the index of the next event to send (default 0)\n"
    "A description without events, or with a line of another kind, is refused (exit 1).\n"
    "\n"
    "Try 'DataBuilder inspect ARCHIVE/NAME' on it.\n";

// RunMesh enforces two rules of this text itself: --compression takes a single digit from 0 to 3,
// and it excludes --external-stream unless it is 0. The rest about models is left to
// BuildMeshFromGltf.
const char* const kMeshUsage =
    "Usage: DataBuilder mesh [options] (MODEL | --shape NAME) OUT\n"
    "\n"
    "Writes OUT, a serialized file holding one mesh (local ID 1), built from the glTF 2.0 model\n"
    "MODEL (.gltf text with embedded or side buffers, or .glb) or from a generated shape. The\n"
    "model's first mesh is taken: its attributes become channels (POSITION, NORMAL, TANGENT,\n"
    "COLOR_0, TEXCOORD_0 to TEXCOORD_7, JOINTS_0 with WEIGHTS_0), each primitive a sub-mesh, the\n"
    "first skin's inverse bind matrices the bind poses and morph targets blend shapes. A model\n"
    "whose accessors, indices or skin do not hold together is refused with the reason (exit 1).\n"
    "\n"
    "Options:\n"
    "  --shape NAME       a generated shape: quad, plane, cube, sphere, cylinder or capsule\n"
    "  --not-readable     the mesh keeps no CPU copy of its data once uploaded\n"
    "  --compression N    store the packed form of level 1 to 3 (0, the default: as it is)\n"
    "  --big-endian       write the file in big-endian byte order\n"
    "  --external-stream FILE\n"
    "                     write the vertex bytes to FILE instead; the mesh keeps their layout and\n"
    "                     names FILE as given, to be read when the player loads it (not with\n"
    "                     --compression)\n"
    "  -h, --help         show this text\n";

// RunMaterial passes the description's text on whole, so the fields, ranges and defaults listed
// here belong to WriteMaterialAsset.
const char* const kMaterialUsage =
    "Usage: DataBuilder material [--big-endian] DESCRIPTION OUT\n"
    "\n"
    "Writes OUT, a serialized file holding one material (local ID 1), from the JSON file\n"
    "DESCRIPTION: an object with the material's \"name\" and any of\n"
    "  \"shader\"                    {\"file\": NAME, \"localID\": N}, the shader in another file\n"
    "  \"keywords\"                  keyword names separated by spaces\n"
    "  \"lightmapFlags\"             a whole number (default 4)\n"
    "  \"enableInstancingVariants\", \"doubleSidedGI\"   true or false (default false)\n"
    "  \"renderQueue\"               -1 (the shader's queue, the default) or 0 to 5000\n"
    "  \"tags\"                      {TAG: VALUE, ...}, tag overrides\n"
    "  \"disabledPasses\"            [LIGHT-MODE, ...]\n"
    "  \"textures\"                  {NAME: {\"texture\": {\"file\": NAME, \"localID\": N},\n"
    "                                \"scale\": [X, Y], \"offset\": [X, Y]}, ...}\n"
    "  \"floats\"                    {NAME: NUMBER, ...}\n"
    "  \"colors\"                    {NAME: [R, G, B, A], ...}\n"
    "A field a material does not have, or a value of the wrong kind, is refused with the reason\n"
    "(exit 1).\n"
    "\n"
    "Options:\n"
    "  --big-endian   write the file in big-endian byte order\n"
    "  -h, --help     show this text\n"
    "\n"
    "Try 'DataBuilder inspect OUT' on it.\n";

// Whether INPUT is a model or a description is not decided in RunClip; BuildAnimationClipsFromFile
// gets the path and makes that choice.
const char* const kClipUsage =
    "Usage: DataBuilder clip [--big-endian] INPUT OUT\n"
    "\n"
    "Writes OUT, a serialized file holding animation clips from local ID 1 on, from INPUT:\n"
    "  a glTF 2.0 model (.gltf or .glb)  one legacy clip to an animation: translation, rotation and\n"
    "                     scale channels become position, rotation and scale curves on the path of\n"
    "                     the node they drive (a scene's one root node is the animated object, and\n"
    "                     paths start below it; several root nodes are its children); LINEAR and\n"
    "                     STEP keys play as glTF plays them, CUBICSPLINE keys as Hermite keys\n"
    "  a description (.json)  one clip of float curves on other properties and events, with its\n"
    "                     settings:\n"
    "                     {\"name\", \"wrapMode\": default|once|loop|pingPong|clampForever,\n"
    "                      \"legacy\", \"sampleRate\", \"compressed\",\n"
    "                      \"curves\": [{\"path\", \"class\", \"attribute\", \"tangents\": flat|linear|step,\n"
    "                                  \"keys\": [{\"time\", \"value\", \"inSlope\", \"outSlope\"}]}],\n"
    "                      (a curve on a field of a game script behaviour names its class as\n"
    "                      \"script\": its script asset follows the clips in OUT)\n"
    "                      \"events\": [{\"time\", \"function\", \"string\", \"float\", \"int\"}]}\n"
    "A model whose animations, samplers or accessors do not hold together, or a description with a\n"
    "field a clip does not have, is refused with the reason (exit 1).\n"
    "\n"
    "Options:\n"
    "  --big-endian   write the file in big-endian byte order\n"
    "  -h, --help     show this text\n"
    "\n"
    "Try 'DataBuilder inspect OUT' on it.\n";

// None of the ranges below are checked in RunNavMesh, which hands the text to
// ParseNavMeshDescription and then WriteNavMeshDataAsset. A limit changed there has to be changed
// here as well.
const char* const kNavMeshUsage =
    "Usage: DataBuilder navmesh DESCRIPTION OUT\n"
    "\n"
    "Writes OUT, a serialized file holding one navigation data asset (local ID 1), from the text\n"
    "file DESCRIPTION: one statement per line, '#' starts a comment. Numbers are whole words; a\n"
    "word after a statement is an error.\n"
    "\n"
    "  grid SIZE COUNT      polygons are squares of SIZE (0.01 to 1000), COUNT (1 to 128) to a\n"
    "                       tile side (default 1 4); tile X Y covers [X, X + 1) * SIZE * COUNT\n"
    "                       in x, likewise Y in z\n"
    "  agent RADIUS CLIMB   how far off-mesh link ends look for polygons (default 0.5 0.75;\n"
    "                       0 to 1000 each)\n"
    "  big-endian           write a big-endian file (tiles in that byte order too)\n"
    "  tile X Y [height H] [slope SX SZ] [lift L] [area A] [hole COLUMN ROW]...\n"
    "                       a tile of the grid (X and Y -4096 to 4096, one tile to a cell):\n"
    "                       heights H + SX * x + SZ * z (H -100000 to 100000, slopes -100 to\n"
    "                       100, every height of the tile within -1000000 to 1000000), detail\n"
    "                       centres raised by L (-1000 to 1000), area A (0 to 31), cells\n"
    "                       (0 to 127) left out as holes\n"
    "  link X0 Y0 Z0 X1 Y1 Z1 [radius R] [area A] [one-way]\n"
    "                       an off-mesh link from the first point to the second (coordinates\n"
    "                       -1e9 to 1e9), both ways unless one-way, of area A (0 to 31); R (0\n"
    "                       to 1000) is kept as the bake's radius; 65535 links at most\n"
    "\n"
    "Try 'DataBuilder inspect OUT' on it.\n";

// RunSerialized itself enforces the version range and the rule that big-endian files keep their
// type trees; both appear in this text.
const char* const kSerializedUsage =
    "Usage: DataBuilder serialized [options] OUT\n"
    "\n"
    "Writes a sample serialized file built from engine objects in memory: game object \"Mech\"\n"
    "(local ID 1) with its transform (2), game object \"Cockpit\" (3) with its transform (4), a\n"
    "child of 2, the tag manager (5) and the build settings (6). A third child of 2 is object 7\n"
    "of the external file \"sharedassets0.assets\", which (from version 11) also holds the one\n"
    "script reference.\n"
    "Try 'DataBuilder inspect OUT' on it.\n"
    "\n"
    "Options:\n"
    "  --version N      format version, 9 to 20 (default 20)\n"
    "  --big-endian     store metadata and object data big-endian (with type trees)\n"
    "  --no-type-trees  store no type trees (versions 13 and later; little-endian only)\n"
    "  -h, --help       show this text\n";

// Borrowed, never owned: it points at the err stream of the running command and is null when no
// LogRedirect is alive. The hook's signature has no room for a context pointer, which is why the
// stream reaches LogToErrorStream through a static.
std::ostream* s_LogStream = nullptr;

// Engine console output goes to the command's error stream, keeping out clean for reports.
int LogToErrorStream(int, const char* format, va_list args)
{
    // Longer messages are cut to 4095 characters; vsnprintf ends the text with a null character in
    // either case.
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    if (s_LogStream != nullptr)
        *s_LogStream << text;
    return 0;
}

// A scope guard around the console hook. It remembers the hook and the stream it found and puts
// both back when it goes, so each return path of a command restores them, and a redirect inside
// another one gives the outer its stream back.
class LogRedirect
{
public:
    // Both old values are read in the initializers, before the body overwrites them; s_LogStream
    // is saved too, because a nested redirect would otherwise leave the outer hook without its
    // stream.
    explicit LogRedirect(std::ostream& err) : m_Previous(GetConsolePrintHook()), m_PreviousStream(s_LogStream)
    {
        // The stream is set before the hook, so the first message the hook receives already has
        // somewhere to go.
        s_LogStream = &err;
        SetConsolePrintHook(&LogToErrorStream);
    }
    ~LogRedirect()
    {
        // The reverse order of the constructor: the hook is taken out while its stream is still
        // set, then the stream is put back.
        SetConsolePrintHook(m_Previous);
        s_LogStream = m_PreviousStream;
    }

private:
    ConsolePrintHook m_Previous;
    std::ostream* m_PreviousStream;
};

// Returns the usage exit code so that a caller can print the problem, the command's help text and
// leave in one statement. Help that was asked for does not pass through here; it goes to out with
// exit 0.
int Usage(std::ostream& err, const char* usage, const std::string& problem)
{
    err << "DataBuilder: " << problem << "\n\n" << usage;
    return kExitUsage;
}

// Arguments are looked at from left to right, so help wins only if no bad option comes before it:
// "--nonsense --help" is a usage error.
bool IsHelp(const std::string& argument)
{
    return argument == "-h" || argument == "--help";
}

// Writes a command's output file; kExitOk, or kExitFailed with the reason on err.
int WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* command, std::ostream& err)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The flush is part of the test. The stream buffers, so write can succeed while the bytes are
    // still in memory, and a full disk may show only when they are pushed out.
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !file.flush())
    {
        err << "DataBuilder " << command << ": cannot write '" << path << "'\n";
        return kExitFailed;
    }
    return kExitOk;
}

// The arguments of a command that takes [--big-endian] INPUT OUT: false when the command ends at
// once (help shown, or a usage error), with its exit code in `exit`.
bool ParseEndianInputOutput(const std::vector<std::string>& arguments, const char* usage, const char* takes,
                            std::ostream& out, std::ostream& err, bool& bigEndian, std::vector<std::string>& positional,
                            int& exit)
{
    // Options and paths may be mixed in any order, so "IN --big-endian OUT" reads the same as
    // "--big-endian IN OUT". The results are added to what the caller passed: bigEndian is only
    // ever set to true, and positional is appended to.
    for (const std::string& argument : arguments)
    {
        if (IsHelp(argument))
        {
            out << usage;
            exit = kExitOk;
            return false;
        }
        // A lone "-" is too short to be an option and ends up among the positional arguments as a
        // file name; the same length test is used by the other commands.
        if (argument == "--big-endian")
            bigEndian = true;
        else if (argument.size() > 1 && argument[0] == '-')
        {
            exit = Usage(err, usage, "unknown option " + argument);
            return false;
        }
        else
            positional.push_back(argument);
    }
    // Checked after the loop, so an unknown option is reported in preference to a wrong number of
    // paths.
    if (positional.size() != 2)
    {
        exit = Usage(err, usage, takes);
        return false;
    }
    // Here exit keeps the caller's value; it is meaningful only after a false return. On success
    // positional[0] is the input and positional[1] the output.
    return true;
}

// Reads a whole number with an optional K or M in either case: "128K" gives 131072 and "2m" gives
// 2097152. On failure size is left unchanged, so the default in the caller's options survives.
bool ParseSize(const std::string& text, uint32_t& size)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    unsigned long long value = strtoull(text.c_str(), &end, 10);
    // No digit was consumed, as with "K" alone; without this test such a text would count as zero
    // with a suffix.
    if (end == text.c_str())
        return false;
    // Everything after the digits has to be exactly one known suffix, so "128KB" and "12 K" are
    // refused.
    const std::string suffix(end);
    if (suffix == "K" || suffix == "k")
        value *= 1024;
    else if (suffix == "M" || suffix == "m")
        value *= 1024 * 1024;
    else if (!suffix.empty())
        return false;
    // The value is held in 64 bits until here so that it can be compared with the 32-bit limit:
    // 4095M, or 4293918720, fits, while 4096M is one more than the largest value.
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    size = uint32_t(value);
    return true;
}

// Replaces what bytes held. An empty file is a success with no bytes; false means the file could
// not be opened or the stream went bad.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The inputs: files under their names, folders' contents under their paths inside the folder.
bool CollectInputs(const std::vector<std::string>& inputs, std::vector<ArchiveInputFile>& files, std::ostream& err)
{
    namespace fs = std::filesystem;
    // Inputs are taken in the order given, and files is only appended to. Names are not compared
    // between inputs, so two files of the same name from different folders yield two entries of
    // that name.
    for (const std::string& input : inputs)
    {
        std::error_code error;
        const fs::path root(input);
        if (fs::is_directory(root, error))
        {
            std::vector<fs::path> found;
            // The whole tree is listed before any file is read. The error_code overloads are used
            // throughout, so a folder that cannot be listed ends in a message and not in an
            // exception.
            for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
                found.push_back(it->path());
            // An iterator that fails becomes the end iterator, so the end of the loop alone does
            // not tell a finished listing from one that broke off.
            if (error)
            {
                err << "DataBuilder archive: cannot list '" << input << "': " << error.message() << "\n";
                return false;
            }
            // Directory iteration has no defined order. Sorting makes the same folder give the
            // same sequence of entries each time, and puts a folder ahead of what lies inside it.
            std::sort(found.begin(), found.end());
            for (const fs::path& path : found)
            {
                ArchiveInputFile file;
                // The input folder's own name is dropped and separators become "/": for the input
                // "Data", the file "Data/sub/x.bin" is stored as "sub/x.bin", and "sub" gets an
                // entry of its own.
                file.path = path.lexically_relative(root).generic_string();
                file.isDirectory = fs::is_directory(path, error);
                // A folder entry carries no bytes, so only files are read; one unreadable file
                // gives up the whole collection.
                if (!file.isDirectory && !ReadWholeFile(path, file.bytes))
                {
                    err << "DataBuilder archive: cannot read '" << path.string() << "'\n";
                    return false;
                }
                files.push_back(std::move(file));
            }
        }
        else
        {
            ArchiveInputFile file;
            // Only the last part of the path is kept, so "build/out/a.bin" is stored as "a.bin".
            file.path = root.filename().generic_string();
            // The type is tested first, so a missing path, or something that is neither file nor
            // folder, ends in the same message as a file that cannot be read.
            if (!fs::is_regular_file(root, error) || !ReadWholeFile(root, file.bytes))
            {
                err << "DataBuilder archive: cannot read '" << input << "'\n";
                return false;
            }
            files.push_back(std::move(file));
        }
    }
    return true;
}

// Parses the archive options, gathers the inputs in memory and leaves the format to
// WriteArchiveFile. All usage errors are found before a file is read, and settings that depend on
// one another are resolved after the loop, which makes the order of the options irrelevant.
int RunArchive(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    ArchiveWriteOptions options;
    // Remembers that the option was given, since its value alone cannot tell: an explicit "lz4"
    // may be the same as the default.
    bool blocksInfoCompressionSet = false;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Takes the next argument as the current option's value and steps the loop past it; false
        // when there is none. The value is not checked for a leading dash, so the option's own
        // parser has to refuse it. The reference argument still names the option afterwards, as
        // the messages need.
        auto value = [&](std::string& into)
        {
            if (i + 1 >= arguments.size())
                return false;
            into = arguments[++i];
            return true;
        };
        std::string text;
        if (IsHelp(argument))
        {
            out << kArchiveUsage;
            return kExitOk;
        }
        else if (argument == "--compression" || argument == "--blocks-info-compression")
        {
            CompressionType kind;
            // One branch serves both options because they take the same names; argument then
            // decides which field receives the kind.
            if (!value(text) || !ParseCompressionName(text, kind))
                return Usage(err, kArchiveUsage, argument + " takes none, lz4, lz4hc or lzma");
            if (argument == "--compression")
                options.blockCompression = kind;
            else
            {
                options.blocksInfoCompression = kind;
                blocksInfoCompressionSet = true;
            }
        }
        else if (argument == "--block-size")
        {
            if (!value(text) || !ParseSize(text, options.blockSize))
                return Usage(err, kArchiveUsage, "--block-size takes a size from 1 byte to 4G");
        }
        else if (argument == "--lzma-level")
        {
            // Exactly one digit is accepted, so "10" and "-1" are refused, and subtracting '0'
            // turns '6' into 6.
            if (!value(text) || text.size() != 1 || text[0] < '0' || text[0] > '9')
                return Usage(err, kArchiveUsage, "--lzma-level takes 0 to 9");
            options.lzmaLevel = uint32_t(text[0] - '0');
        }
        else if (argument == "--layout")
        {
            if (!value(text))
                return Usage(err, kArchiveUsage, "--layout takes fs, fs-as-web, archive, web or raw");
            if (text == "fs")
                options.layout = ArchiveLayout::kFS;
            else if (text == "fs-as-web")
                options.layout = ArchiveLayout::kFSAsWeb;
            else if (text == "archive")
                options.layout = ArchiveLayout::kArchive;
            else if (text == "web")
                options.layout = ArchiveLayout::kWeb;
            else if (text == "raw")
                options.layout = ArchiveLayout::kRaw;
            else
                return Usage(err, kArchiveUsage, "--layout takes fs, fs-as-web, archive, web or raw");
        }
        else if (argument == "--streamed")
            options.streamed = true;
        else if (argument == "--blocks-info-at-end")
            options.blocksInfoAtEnd = true;
        else if (argument == "--padded-header")
            options.paddedHeader = true;
        else if (argument == "--no-directory")
            options.directoryInBlocksInfo = false;
        else if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kArchiveUsage, "unknown option " + argument);
        else
            positional.push_back(argument);
    }
    // The first positional argument is the archive, and those after it are the inputs.
    if (positional.size() < 2)
        return Usage(err, kArchiveUsage, "archive needs OUT and at least one file or folder");
    // Done after the loop so that "--compression lzma" also reaches the block table wherever it
    // stands. With "--blocks-info-compression none" given as well, the table stays uncompressed.
    if (!blocksInfoCompressionSet)
        options.blocksInfoCompression = options.blockCompression;
    // This layout implies the padded header even when --padded-header was not given.
    if (options.layout == ArchiveLayout::kFSAsWeb)
        options.paddedHeader = true;

    std::vector<ArchiveInputFile> files;
    // Inputs are read completely before WriteArchiveFile is called, so an unreadable one fails the
    // command without OUT being opened.
    if (!CollectInputs(std::vector<std::string>(positional.begin() + 1, positional.end()), files, err))
        return kExitFailed;
    std::string error;
    if (!WriteArchiveFile(positional[0], files, options, error))
    {
        err << "DataBuilder archive: " << error << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

// Looks only at the start of the file and does not mount it. RunInspect uses the answer both to
// choose the archive report and to check that --entry makes sense.
bool FileStartsWithArchiveSignature(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char bytes[16] = {};
    // A file shorter than 16 bytes makes this read fail, which is fine here: gcount still tells
    // how many bytes arrived, and only those are compared. A file that did not open gives a count
    // of 0.
    in.read(bytes, sizeof(bytes));
    return StartsWithArchiveSignature(reinterpret_cast<const uint8_t*>(bytes), size_t(in.gcount()));
}

// The entry is read through the virtual file system with the archive mounted, as the player
// reads the files of its data archive.
// A serialized file's report, with the navigation data assets it holds loaded into a mesh and its
// shaders read by the engine. The JSON form prints neither report but loads the assets all the
// same, so that both forms refuse the same files.
int InspectSerializedFileAndNavigation(const std::string& path, const std::string& shownPath, bool json,
                                       std::ostream& out, std::ostream& err)
{
    // Comes first and ends the report on failure, so the navigation and shader readers run only on
    // a file the serialized file reader accepted.
    const int result = InspectSerializedFile(path, shownPath, json, out);
    if (result != kExitOk)
        return result;
    // Takes the two text reports in JSON mode, where text behind the document would make the
    // output no longer one document. Their reasons for refusing still go to err.
    std::ostringstream discarded;
    if (InspectNavMeshDataAssets(path, json ? static_cast<std::ostream&>(discarded) : out, err) != 0)
        return kExitFailed;
    if (InspectShaderAssets(path, json ? static_cast<std::ostream&>(discarded) : out, err) != 0)
        return kExitFailed;
    return result;
}

// Mounts the archive, inspects the named file through the virtual file system and unmounts again.
// The entry is not extracted: the same inspector as for a loose file runs on a path inside the
// mounted archive.
int InspectArchiveEntry(const std::string& archive, const std::string& entry, bool json, std::ostream& out,
                        std::ostream& err)
{
    std::error_code error;
    // The path is made absolute because the entry's path is built from the archive's folder. With
    // "out/data.tevra3d" given in "/work", the entry "level0" is opened as "/work/out/level0" and
    // shown as "out/data.tevra3d:level0".
    const std::filesystem::path absolute = std::filesystem::absolute(archive, error);
    const std::string folder = absolute.parent_path().generic_string();
    ArchiveFileSystem fileSystem(kMemFile, folder.c_str());
    if (!fileSystem.MountArchive(absolute.generic_string().c_str(), nullptr))
        return kExitFailed;
    // The handler is a local object that the file system is given by address, so from here on it
    // must be unmounted before the function returns.
    if (!GetVirtualFileSystem().MountHandler(&fileSystem))
        return kExitFailed;
    const int result = InspectSerializedFileAndNavigation(folder + "/" + entry, archive + ":" + entry, json, out, err);
    // Unmounted whatever the result was; an early return between mounting and this line would
    // leave a pointer to a destroyed object behind.
    GetVirtualFileSystem().UnmountHandler(&fileSystem);
    return result;
}

// Finds out what the path is, then lets the matching inspector write into a buffer that reaches
// out only on success. Each inspector returns 0 or 1, which becomes the exit code.
int RunInspect(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    bool json = false;
    std::string entry;
    bool hasEntry = false;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (IsHelp(argument))
        {
            out << kInspectUsage;
            return kExitOk;
        }
        if (argument == "--json")
            json = true;
        else if (argument == "--entry")
        {
            // An empty name is refused here, as it would lead to the path of the archive's folder
            // and not to a file in it.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return Usage(err, kInspectUsage, "--entry takes the NAME of a file inside the archive");
            entry = arguments[++i];
            hasEntry = true;
        }
        else if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kInspectUsage, "unknown option " + argument);
        else
            positional.push_back(argument);
    }
    if (positional.size() != 1)
        return Usage(err, kInspectUsage, "inspect takes one FILE");
    const std::string& path = positional[0];
    // The report is kept until the whole file is read: a file refused part of the way through
    // prints nothing on standard output, only the reason on standard error.
    std::ostringstream report;
    // Tested before the regular file check because an event container is a folder and would fail
    // it. With --entry this test is skipped, and a folder is then reported as not being a file.
    if (!hasEntry && FolderIsEventContainer(path))
    {
        const int result = InspectEventContainer(path, json, report);
        if (result != kExitOk)
            err << "DataBuilder inspect: the engine refused '" << path << "'\n";
        else
            out << report.str();
        return result;
    }
    std::error_code error;
    // With an error_code this returns false for a missing path instead of throwing, so one message
    // covers missing paths and folders.
    if (!std::filesystem::is_regular_file(path, error))
    {
        err << "DataBuilder inspect: '" << path << "' is not a file\n";
        return kExitFailed;
    }
    const bool archive = FileStartsWithArchiveSignature(path);
    // Caught before anything is mounted, so the message can name the option as the problem.
    if (hasEntry && !archive)
    {
        err << "DataBuilder inspect: --entry needs an archive, and '" << path << "' is not one\n";
        return kExitFailed;
    }
    int result;
    // --entry is handled first, since its file is an archive too and would match the next test.
    // After that signatures are tried before the GI data test, which goes by the file's name. The
    // serialized file has no test here, so it must stay last: it takes whatever nothing else
    // claimed.
    if (hasEntry)
        result = InspectArchiveEntry(path, entry, json, report, err);
    else if (archive)
        result = InspectArchive(path, json, report);
    else if (FileStartsWithScriptMetadataSignature(path))
        result = InspectScriptMetadata(path, json, report);
    else if (FileStartsWithCrunchSignature(path))
        result = InspectCrunchStream(path, json, report);
    else if (FileStartsWithSampleBankSignature(path))
        result = InspectSampleBank(path, json, report);
    else if (FileStartsWithMovieSignature(path))
        result = InspectMovie(path, json, report);
    else if (FileStartsWithAudioMixerConstantSignature(path))
        result = InspectAudioMixerConstant(path, json, report);
    else if (!GIDataFileTagOfPath(path).empty())
        result = InspectGIDataFile(path, json, report);
    else
        result = InspectSerializedFileAndNavigation(path, path, json, report, err);
    // The reason has normally come before this line, either written to err by the inspector or
    // logged by the engine and redirected there; this one adds which file it was about.
    if (result != kExitOk)
        err << "DataBuilder inspect: the engine refused '" << (hasEntry ? path + ":" + entry : path) << "'\n";
    else
        out << report.str();
    return result;
}

// A URL for the bundle's analytics requests: http or https, a host after the scheme, and no
// space, control character or trailing slash (the request paths are appended to it).
bool IsBundleAnalyticsServerUrl(const std::string& url)
{
    size_t host = 0;
    if (url.rfind("http://", 0) == 0)
        host = 7;
    else if (url.rfind("https://", 0) == 0)
        host = 8;
    else
        return false;
    // The length is compared first so that url[host] exists. A bare scheme is refused, and so is
    // one followed by a third slash, where the host would be empty.
    if (url.size() <= host || url.back() == '/' || url[host] == '/')
        return false;
    // The cast keeps bytes above 0x7F from being negative where char is signed; without it, UTF-8
    // text would compare below the space and be refused. The space and the control characters,
    // 0x7F included, are what this turns down.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return true;
}

// Fills SampleBundleOptions and leaves the bundle to WriteSampleBundle. An option with a value
// sets a flag, and the next argument is taken as the value at the top of the loop.
int RunBundle(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    SampleBundleOptions options;
    bool expectContent = false;
    bool expectServer = false;
    std::vector<std::string> positional;
    for (const std::string& argument : arguments)
    {
        // Pending values come before all other tests, so an argument after --analytics-server is
        // judged as a URL even when it looks like an option: "--analytics-server --help" is a
        // usage error, not a request for help.
        if (expectServer)
        {
            if (!IsBundleAnalyticsServerUrl(argument))
                return Usage(err, kBundleUsage, "--analytics-server takes an http:// or https:// URL without spaces");
            options.analyticsServer = argument;
            expectServer = false;
            continue;
        }
        if (expectContent)
        {
            options.contentFolder = argument;
            expectContent = false;
            continue;
        }
        if (IsHelp(argument))
        {
            out << kBundleUsage;
            return kExitOk;
        }
        if (argument == "--test-scripts")
        {
            options.testScripts = true;
            continue;
        }
        if (argument == "--content")
        {
            expectContent = true;
            continue;
        }
        if (argument == "--analytics-server")
        {
            expectServer = true;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kBundleUsage, "unknown option " + argument);
        positional.push_back(argument);
    }
    // Still set after the loop when the option was the last argument and its value never came.
    if (expectServer)
        return Usage(err, kBundleUsage, "--analytics-server takes a URL");
    // The folder was stored unchecked in the loop, so a name that begins with a dash is caught
    // here: in "--content --test-scripts OUT" the second option was taken as the folder, and the
    // call is refused.
    if (expectContent || (!options.contentFolder.empty() && options.contentFolder[0] == '-'))
        return Usage(err, kBundleUsage, "--content takes a folder");
    if (positional.size() != 1)
        return Usage(err, kBundleUsage, "bundle takes one OUT");
    std::string error;
    if (!WriteSampleBundle(positional[0], error, options))
    {
        err << "DataBuilder bundle: " << error << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

// Builds one mesh object, from a model or a generated shape, serializes it to memory, destroys it
// and only then writes files. Nothing is opened for writing until both building and serializing
// have worked.
int RunMesh(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    MeshAssetOptions options;
    std::string shape;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (IsHelp(argument))
        {
            out << kMeshUsage;
            return kExitOk;
        }
        if (argument == "--shape")
        {
            if (i + 1 >= arguments.size())
                return Usage(err, kMeshUsage, "--shape takes a NAME");
            shape = arguments[++i];
        }
        else if (argument == "--compression")
        {
            // A missing value becomes an empty text, which the length test below refuses along
            // with "12" or "x".
            const std::string text = i + 1 < arguments.size() ? arguments[++i] : std::string();
            if (text.size() != 1 || text[0] < '0' || text[0] > '3')
                return Usage(err, kMeshUsage, "--compression takes 0 to 3");
            options.compression = text[0] - '0';
        }
        else if (argument == "--not-readable")
            options.readable = false;
        else if (argument == "--big-endian")
            options.bigEndian = true;
        else if (argument == "--external-stream")
        {
            if (i + 1 >= arguments.size())
                return Usage(err, kMeshUsage, "--external-stream takes a FILE");
            options.externalStreamPath = arguments[++i];
        }
        else if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kMeshUsage, "unknown option " + argument);
        else
            positional.push_back(argument);
    }
    // With --shape there is no MODEL, so one path is expected in place of two. This is also what
    // refuses a call that gives both a shape and a model.
    if (positional.size() != (shape.empty() ? 2u : 1u))
        return Usage(err, kMeshUsage, "mesh takes MODEL and OUT, or --shape NAME and OUT");
    // Tested after the loop, so the order of the two options does not matter; an explicit
    // "--compression 0" is allowed beside an external stream.
    if (!options.externalStreamPath.empty() && options.compression != 0)
        return Usage(err, kMeshUsage, "--external-stream cannot be used with --compression");
    // The engine object is owned by this function. There must be no return between here and
    // DestroySingleObject, which is why the outcomes are kept in built and written and looked at
    // afterwards.
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    std::string error;
    const bool built = shape.empty() ? BuildMeshFromGltf(positional[0], *mesh, error)
                                     : BuildGeneratedMesh(shape, *mesh, error);
    std::vector<uint8_t> bytes, streamBytes;
    // The writer runs only on a mesh that was built, so written is false after a failed build as
    // well; that is why built is tested first below.
    const bool written = built && WriteMeshAsset(*mesh, options, bytes, error, &streamBytes);
    DestroySingleObject(mesh);
    if (!built)
    {
        // A model's path is put before the reason, as the reason is about that file. A shape has
        // no file, and its reason stands alone.
        err << "DataBuilder mesh: " << (shape.empty() ? "'" + positional[0] + "' " : std::string()) << error << "\n";
        return kExitFailed;
    }
    if (!written)
    {
        err << "DataBuilder mesh: " << error << "\n";
        return kExitFailed;
    }
    // The vertex bytes go out before the asset that names their file, so if they cannot be written
    // OUT is not touched and no mesh points at a stream that was not finished.
    if (!options.externalStreamPath.empty())
    {
        std::ofstream stream(options.externalStreamPath, std::ios::binary | std::ios::trunc);
        if (!stream.write(reinterpret_cast<const char*>(streamBytes.data()), std::streamsize(streamBytes.size())) ||
            !stream.flush())
        {
            err << "DataBuilder mesh: cannot write '" << options.externalStreamPath << "'\n";
            return kExitFailed;
        }
    }
    // OUT is the last positional argument in both forms: index 1 after a model, index 0 after a
    // shape.
    const std::string& path = positional.back();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) || !file.flush())
    {
        err << "DataBuilder mesh: cannot write '" << path << "'\n";
        return kExitFailed;
    }
    return kExitOk;
}

// Works in three steps, each with its own message: read the text, parse it into
// NavMeshDataContents, turn that into the bytes of an asset. OUT is opened only when all of them
// have succeeded.
int RunNavMesh(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> positional;
    for (const std::string& argument : arguments)
    {
        if (IsHelp(argument))
        {
            out << kNavMeshUsage;
            return kExitOk;
        }
        if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kNavMeshUsage, "unknown option " + argument);
        positional.push_back(argument);
    }
    if (positional.size() != 2)
        return Usage(err, kNavMeshUsage, "navmesh takes DESCRIPTION and OUT");
    std::ifstream in(positional[0]);
    if (!in)
    {
        err << "DataBuilder navmesh: cannot read '" << positional[0] << "'\n";
        return kExitFailed;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    NavMeshDataContents contents;
    std::string error;
    // The description's path leads the message here because the fault lies in its text; errors
    // from the writing step below come without it.
    if (!ParseNavMeshDescription(text, contents, error))
    {
        err << "DataBuilder navmesh: '" << positional[0] << "' " << error << "\n";
        return kExitFailed;
    }
    std::vector<uint8_t> bytes;
    if (!WriteNavMeshDataAsset(contents, bytes, error))
    {
        err << "DataBuilder navmesh: " << error << "\n";
        return kExitFailed;
    }
    return WriteOutputFile(positional[1], bytes, "navmesh", err);
}

// Reads the JSON as text and has WriteMaterialAsset turn it into the file's bytes. The big-endian
// switch is parsed straight into the options that function takes.
int RunMaterial(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    MaterialAssetOptions options;
    std::vector<std::string> positional;
    int exit = kExitOk;
    // False does not have to mean a failure: after --help exit is 0, and after a usage error 2.
    // The same holds for the clip and particles commands.
    if (!ParseEndianInputOutput(arguments, kMaterialUsage, "material takes DESCRIPTION and OUT", out, err, options.bigEndian, positional, exit))
        return exit;
    // Opened in binary so that the text arrives byte for byte, without line ends being translated
    // on platforms that do so.
    std::ifstream in(positional[0], std::ios::binary);
    if (!in)
    {
        err << "DataBuilder material: cannot read '" << positional[0] << "'\n";
        return kExitFailed;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    std::string error;
    if (!WriteMaterialAsset(text, options, bytes, error))
    {
        err << "DataBuilder material: '" << positional[0] << "' " << error << "\n";
        return kExitFailed;
    }
    return WriteOutputFile(positional[1], bytes, "material", err);
}

// Clips and script assets are engine objects that live only until the file's bytes have been made.
// They are destroyed on one path for success and failure alike, and the messages come after that.
int RunClip(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    bool bigEndian = false;
    std::vector<std::string> positional;
    int exit = kExitOk;
    if (!ParseEndianInputOutput(arguments, kClipUsage, "clip takes INPUT and OUT", out, err, bigEndian, positional, exit))
        return exit;
    std::vector<AnimationClip*> clips;
    std::string error;
    // The script assets the clip's script-field curves name go into the clip's file with it.
    ClipScriptAssets scripts;
    const ClipScriptLookup lookup = scripts.Lookup();
    // Clips are delivered through the vector, while the lookup gives script-field curves the
    // assets that scripts collects.
    const bool read = BuildAnimationClipsFromFile(positional[0], clips, error, &lookup);
    std::vector<uint8_t> bytes;
    // A file can be read without fault and still hold no clips. That counts as not written, and
    // error may be empty then, so the message further down supplies its own text.
    const bool written =
        read && !clips.empty() && WriteAnimationClipAsset(clips, bigEndian, bytes, error, scripts.GetAssets());
    // Runs over whatever the vector holds, also after a failed read. The vector itself is not
    // cleared, so its pointers must not be followed from here on; only whether it is empty is
    // asked again.
    for (AnimationClip* clip : clips)
        DestroySingleObject(clip);
    // The script assets come after the write as well, since WriteAnimationClipAsset places them in
    // the same file as the clips.
    for (ScriptAsset* script : scripts.GetAssets())
        DestroySingleObject(script);
    if (!read)
    {
        err << "DataBuilder clip: " << error << "\n";
        return kExitFailed;
    }
    if (!written)
    {
        err << "DataBuilder clip: '" << positional[0] << "' "
            << (clips.empty() ? std::string("holds no animation") : error) << "\n";
        return kExitFailed;
    }
    return WriteOutputFile(positional[1], bytes, "clip", err);
}

// RunParticles knows none of these fields: BuildParticlePrefabFromFile reads the description and
// supplies the reason when it refuses one, so a setting added there belongs in this text too.
const char* const kParticlesUsage =
    "Usage: DataBuilder particles [--big-endian] INPUT OUT\n"
    "\n"
    "Writes OUT, a serialized file holding one prefab from local ID 1 on (a game object, its\n"
    "transform and its particle system), from INPUT, a description (.json) of the system's main\n"
    "settings and modules, each under its stored name:\n"
    "  {\"name\", \"main\": {\"lengthInSec\", \"looping\", \"startDelay\", ...},\n"
    "   \"InitialModule\": {\"startLifetime\", \"startSpeed\", \"startColor\", \"startSize\", ...},\n"
    "   \"EmissionModule\": {\"rateOverTime\", \"rateOverDistance\",\n"
    "                       \"m_Bursts\": [{\"time\", \"countCurve\", \"cycleCount\", \"repeatInterval\",\n"
    "                                     \"probability\"}]},\n"
    "   \"UVModule\": {\"enabled\", \"tilesX\", \"tilesY\", ...},\n"
    "   \"NoiseModule\": {\"enabled\", \"strength\", \"frequency\", \"octaves\", \"quality\", ...},\n"
    "   \"ExternalForcesModule\": {\"enabled\", \"multiplierCurve\", \"influenceFilter\", \"influenceMask\"},\n"
    "   \"ShapeModule\": {\"enabled\"}, ...}\n"
    "A curve is a number or {\"minMaxState\", \"scalar\", \"minScalar\", \"maxCurve\", \"minCurve\"}; a\n"
    "colour [r, g, b, a] or {\"minMaxState\", \"minColor\", \"maxColor\", \"minGradient\", \"maxGradient\"}.\n"
    "A description with a field a system does not have, or a value outside its setting's range, is\n"
    "refused with the field and the reason (exit 1).\n"
    "\n"
    "Options:\n"
    "  --big-endian   write the file in big-endian byte order\n"
    "  -h, --help     show this text\n"
    "\n"
    "Try 'DataBuilder inspect OUT' on it.\n";

// Builds the prefab's objects in memory, serializes them and destroys them before OUT is opened.
int RunParticles(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    bool bigEndian = false;
    std::vector<std::string> positional;
    int exit = kExitOk;
    if (!ParseEndianInputOutput(arguments, kParticlesUsage, "particles takes INPUT and OUT", out, err, bigEndian, positional, exit))
        return exit;
    std::string error;
    // Null is the only sign of failure, with the reason in error; there is no object to destroy in
    // that case.
    GameObject* prefab = BuildParticlePrefabFromFile(positional[0], error);
    if (prefab == nullptr)
    {
        err << "DataBuilder particles: " << error << "\n";
        return kExitFailed;
    }
    std::vector<uint8_t> bytes;
    // The writer takes a list of prefabs, and this command gives it a list of one.
    const bool written = WriteParticlePrefabAsset({prefab}, bigEndian, bytes, error);
    // Destroyed before written is looked at, so the failure path below has nothing left to
    // release. The prefab is a game object, unlike the mesh and the clips, which go through
    // DestroySingleObject.
    DestroyObjectHighLevel(prefab);
    if (!written)
    {
        err << "DataBuilder particles: '" << positional[0] << "' " << error << "\n";
        return kExitFailed;
    }
    return WriteOutputFile(positional[1], bytes, "particles", err);
}

// Only settings come from the command line; the objects in the sample are fixed by
// WriteSampleSerializedFile.
int RunSerialized(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    SerializedFileWriter::Settings settings;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (IsHelp(argument))
        {
            out << kSerializedUsage;
            return kExitOk;
        }
        if (argument == "--version")
        {
            const std::string text = i + 1 < arguments.size() ? arguments[++i] : std::string();
            char* end = nullptr;
            const long version = strtol(text.c_str(), &end, 10);
            // The end pointer must have reached the end of the text, so "12x" is refused, and the
            // range then refuses 8 and 21. A missing value arrives here as an empty text.
            if (text.empty() || *end != 0 || version < 9 || version > 20)
                return Usage(err, kSerializedUsage, "--version takes 9 to 20");
            settings.version = int(version);
        }
        else if (argument == "--big-endian")
            settings.bigEndian = true;
        else if (argument == "--no-type-trees")
            settings.typeTrees = false;
        else if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kSerializedUsage, "unknown option " + argument);
        else
            positional.push_back(argument);
    }
    if (positional.size() != 1)
        return Usage(err, kSerializedUsage, "serialized takes one OUT");
    // The engine reads an object of the other byte order only through its stored type tree.
    if (settings.bigEndian && !settings.typeTrees)
        return Usage(err, kSerializedUsage,
                     "--big-endian needs type trees: the engine does not load big-endian objects without them");
    std::string error;
    if (!WriteSampleSerializedFile(positional[0], settings, error))
    {
        err << "DataBuilder serialized: " << error << "\n";
        return kExitFailed;
    }
    return kExitOk;
}
} // namespace

// Checks the arguments and passes both paths and both streams on. WriteEventContainer prints the
// container's name itself, and its result is the exit code.
int RunEvents(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> positional;
    for (const std::string& argument : arguments)
    {
        if (IsHelp(argument))
        {
            out << kEventsUsage;
            return kExitOk;
        }
        if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kEventsUsage, "unknown option " + argument);
        positional.push_back(argument);
    }
    if (positional.size() != 2)
        return Usage(err, kEventsUsage, "events takes DESCRIPTION and ARCHIVE");
    return WriteEventContainer(positional[0], positional[1], out, err);
}

// Compiles the shaders to text first and writes the source only if no shader failed, so a shader
// error leaves an existing OUT as it was.
int RunMetalShaders(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    // The built-in folder applies unless --content replaces it; given twice, the last one counts.
    std::string content = TEVRA_CONTENT_FOLDER;
    bool expectContent = false;
    std::vector<std::string> positional;
    for (const std::string& argument : arguments)
    {
        // The argument after --content is taken as it is, before help and options are looked for.
        // In "--content --help" the folder becomes "--help", and the dash test after the loop
        // refuses it.
        if (expectContent)
        {
            content = argument;
            expectContent = false;
            continue;
        }
        if (IsHelp(argument))
        {
            out << kMetalShadersUsage;
            return kExitOk;
        }
        if (argument == "--content")
        {
            expectContent = true;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kMetalShadersUsage, "unknown option " + argument);
        positional.push_back(argument);
    }
    // An empty folder is refused too: appending "/Shaders" to it would point at the root of the
    // file system.
    if (expectContent || content.empty() || content[0] == '-')
        return Usage(err, kMetalShadersUsage, "--content takes a folder");
    if (positional.size() != 1)
        return Usage(err, kMetalShadersUsage, "metal-shaders takes one OUT");
    std::vector<MetalDeviceShaderText> texts;
    std::vector<std::string> errors;
    if (!CompileMetalDeviceShaders(content + "/Shaders", texts, errors))
    {
        // More than one error can come back, and each gets its own line, so several broken shaders
        // can be mended after a single run.
        for (const std::string& e : errors)
            err << "DataBuilder metal-shaders: " << e << "\n";
        return kExitFailed;
    }
    // Written through a temporary file, so a failed write never leaves half a source.
    const std::string temporary = positional[0] + ".tmp";
    {
        // The inner scope closes the stream, and with that flushes its buffer, before the file is
        // renamed below.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << MetalDeviceShaderSourcesFile(texts);
        if (!file.good())
        {
            err << "DataBuilder metal-shaders: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return kExitFailed;
        }
    }
    // On POSIX systems rename replaces an existing OUT in one step, so a reader finds either the
    // old source or the new one. If it fails, the temporary file is removed and OUT stays as it
    // was.
    if (std::rename(temporary.c_str(), positional[0].c_str()) != 0)
    {
        err << "DataBuilder metal-shaders: cannot write " << positional[0] << "\n";
        std::remove(temporary.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

// The source text comes complete from VorbisBuiltinSetupsSource, which reports no errors here, so
// writing the file is the only step that can fail.
int RunVorbisSetups(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> positional;
    for (const std::string& argument : arguments)
    {
        if (IsHelp(argument))
        {
            out << kVorbisSetupsUsage;
            return kExitOk;
        }
        if (argument.size() > 1 && argument[0] == '-')
            return Usage(err, kVorbisSetupsUsage, "unknown option " + argument);
        positional.push_back(argument);
    }
    if (positional.size() != 1)
        return Usage(err, kVorbisSetupsUsage, "vorbis-setups takes one OUT");
    // Written through a temporary file, so a failed write never leaves half a source.
    const std::string temporary = positional[0] + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        // The stream is created first and the text made after it. If the write fails, the
        // temporary file is removed by name and OUT has not been touched.
        file << VorbisBuiltinSetupsSource();
        if (!file.good())
        {
            err << "DataBuilder vorbis-setups: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return kExitFailed;
        }
    }
    // Runs after the scope above has closed the file; until this call the new source exists only
    // under its ".tmp" name.
    if (std::rename(temporary.c_str(), positional[0].c_str()) != 0)
    {
        err << "DataBuilder vorbis-setups: cannot write " << positional[0] << "\n";
        std::remove(temporary.c_str());
        return kExitFailed;
    }
    return kExitOk;
}

// The entry point for one call. Arguments start at the command's name, without the program's own,
// and the return value is meant as the process's exit code. Output goes through the two streams,
// so a caller can pass string streams and look at the text.
int RunDataBuilder(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    // Made before the first return, so it covers each command and is undone on every way out. It
    // holds on to err, which must outlive the call.
    LogRedirect redirect(err);
    if (arguments.empty())
        return Usage(err, kMainUsage, "no command given");
    const std::string& command = arguments[0];
    // Only a help option in the first place shows the list of commands; after a command's name it
    // belongs to that command.
    if (IsHelp(command))
    {
        out << kMainUsage;
        return kExitOk;
    }
    // The commands get their arguments without their own name, so index 0 is their first option or
    // path.
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // Names are compared whole and with case, so "Archive" or "arch" ends up at the unknown
    // command below.
    if (command == "archive")
        return RunArchive(rest, out, err);
    if (command == "bundle")
        return RunBundle(rest, out, err);
    if (command == "inspect")
        return RunInspect(rest, out, err);
    if (command == "serialized")
        return RunSerialized(rest, out, err);
    if (command == "navmesh")
        return RunNavMesh(rest, out, err);
    if (command == "mesh")
        return RunMesh(rest, out, err);
    if (command == "material")
        return RunMaterial(rest, out, err);
    if (command == "clip")
        return RunClip(rest, out, err);
    if (command == "particles")
        return RunParticles(rest, out, err);
    if (command == "metal-shaders")
        return RunMetalShaders(rest, out, err);
    if (command == "vorbis-setups")
        return RunVorbisSetups(rest, out, err);
    if (command == "events")
        return RunEvents(rest, out, err);
    if (command == "connect")
        return RunPlayerConnectionCommand(rest, out, err);
    // Reached only when no branch matched; the list of commands follows the message.
    return Usage(err, kMainUsage, "unknown command '" + command + "'");
}
