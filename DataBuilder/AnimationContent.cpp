/*
 * Builds animation clips from glTF models and JSON descriptions, and puts them into serialized
 * files. A file's extension decides which reader makes its clips. They then go either into a file
 * of their own or, for a whole content folder, into a writer the caller supplies, under
 * consecutive local IDs. The folder pass also derives each clip's path and refuses a path made
 * twice. The clips stay alive for the caller to destroy.
 */
#include "DataBuilder/AnimationContent.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include "DataBuilder/AnimationClipDescription.h"
#include "DataBuilder/GltfAnimationClips.h"
#include "DataBuilder/GltfModelLoading.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/BaseClasses/Object.h"

namespace
{
// The length is tested first, because the subtraction would wrap around for a text shorter than
// the ending. For "a.glb" and ".glb" the comparison starts at index 1. Case counts.
bool EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::char_traits<char>::length(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The files of folder with one of the extensions, in name order (no such folder: none).
std::vector<std::filesystem::path> AnimationContentFiles(const std::filesystem::path& folder,
                                                         std::initializer_list<const char*> extensions)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code failure;
    if (!fs::is_directory(folder, failure))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
        for (const char* extension : extensions)
            if (entry.is_regular_file() && entry.path().extension() == extension)
                files.push_back(entry.path());
    // Directory iteration has no set order. Sorting makes the local IDs and the reported duplicate
    // the same on every run. Subfolders are not entered.
    std::sort(files.begin(), files.end());
    return files;
}

// "TurretRise" becomes "animations/turretrise". Names that differ only in case therefore share one
// path.
std::string AnimationPathOf(const std::string& name)
{
    std::string lower = name;
    // Taken as unsigned char because tolower is undefined for negative values other than EOF,
    // which plain char can give for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return "animations/" + lower;
}
} // namespace

bool BuildAnimationClipsFromFile(const std::string& path, std::vector<AnimationClip*>& clips, std::string& error,
                                 const ClipScriptLookup* scripts)
{
    if (EndsWith(path, ".gltf") || EndsWith(path, ".glb"))
    {
        if (BuildClipsFromGltf(path, clips, error))
            return true;
        // The glTF reader's reason gets the file's name put in front here; a description's reader
        // is given the path and names the file itself.
        error = "'" + path + "' " + error;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>(kMemAnimation);
    // The file's stem is passed as the name for a description that gives none. A refused clip is
    // destroyed here, so clips gains nothing from a failure.
    if (!ReadAnimationClipDescription(text, path, GltfModelFileStem(path), *clip, error, scripts))
    {
        DestroySingleObject(clip);
        return false;
    }
    // Done only once the description has filled the clip, and before the caller gets to see it.
    clip->AwakeFromLoad(kAwakeFromLoadFromCode);
    clips.push_back(clip);
    return true;
}

// Clips are numbered from 1 and scripts carry straight on: with 2 clips the first script gets 2 +
// 0 + 1 = 3. No pointer in either list may be null. out is written only after every object was
// added.
bool WriteAnimationClipAsset(const std::vector<AnimationClip*>& clips, bool bigEndian, std::vector<uint8_t>& out,
                             std::string& error, const std::vector<ScriptAsset*>& scripts)
{
    SerializedFileWriter::Settings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    for (size_t i = 0; i < clips.size(); ++i)
        if (!writer.AddObject(*clips[i], int64_t(i) + 1))
        {
            error = "the clip '" + std::string(clips[i]->GetName()) + "' could not be added";
            return false;
        }
    for (size_t i = 0; i < scripts.size(); ++i)
        if (!writer.AddObject(*scripts[i], int64_t(clips.size() + i) + 1))
        {
            error = "the script asset of '" + std::string(scripts[i]->GetName()) + "' could not be added";
            return false;
        }
    if (!writer.Write(out))
    {
        error = "the clips could not be written";
        return false;
    }
    return true;
}

bool AddContentAnimations(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                          std::vector<int32_t>& made, std::vector<BuiltAnimation>& built, std::string& error,
                          const ClipScriptLookup* scripts)
{
    namespace fs = std::filesystem;
    // Models go before descriptions and each group is sorted by itself, which fixes the order of
    // the local IDs over the whole run.
    std::vector<fs::path> files = AnimationContentFiles(fs::path(contentFolder) / "Models", {".gltf", ".glb"});
    const std::vector<fs::path> described = AnimationContentFiles(fs::path(contentFolder) / "Animations", {".json"});
    files.insert(files.end(), described.begin(), described.end());
    // Which file made each path, for the refusal of a second clip of one path.
    std::map<std::string, std::string> madeBy;
    int64_t localID = firstLocalID;
    for (const fs::path& file : files)
    {
        std::vector<AnimationClip*> clips;
        if (!BuildAnimationClipsFromFile(file.string(), clips, error, scripts))
            return false;
        // All of a file's clips are recorded before any of them can be refused, so that the caller
        // can destroy them even when this function returns false halfway.
        for (AnimationClip* clip : clips)
            made.push_back(clip->GetInstanceID());
        for (AnimationClip* clip : clips)
        {
            const std::string name = clip->GetName();
            const std::string path = AnimationPathOf(name);
            // emplace leaves an existing entry alone, so on a clash at->second is still the file
            // that made the path first. Two clips in one model can clash as well, and that file is
            // then named twice.
            const auto [at, added] = madeBy.emplace(path, file.string());
            if (!added)
            {
                error = "'" + at->second + "' and '" + file.string() + "' both make the clip \"" + path + "\"";
                return false;
            }
            if (!assets.AddObject(*clip, localID))
            {
                error = "the clip '" + name + "' of '" + file.string() + "' could not be added";
                return false;
            }
            built.push_back(BuiltAnimation{path, name, clip->GetInstanceID(), localID});
            // Moves on only after a clip was added, so IDs have no gaps: starting at 10, three
            // clips take 10, 11 and 12.
            ++localID;
        }
    }
    return true;
}
