// The clean-up of script stack traces for the log: one frame per line, engine and system frames
// folded, addresses and wrapper frames dropped, paths made relative to the project folder and
// "in file:line" written as "(at file:line)".
#include <string>
#include <string_view>
#include <vector>
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace Scripting
{
namespace
{
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view Trim(std::string_view text)
{
    const char* const kBlank = " \t\r";
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return std::string_view();
    const size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

// Works left to right and resumes behind the inserted text, so a replacement that contained the
// pattern would not be replaced again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // An empty pattern matches at every position, so with an empty replacement the loop would
    // never advance. GetProjectFolder can return an empty string, which then replaces nothing.
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    // The bound includes text.size(), where the search finds nothing and yields an empty piece
    // that is dropped. "a\n\nb\n" gives "a" and "b".
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string GetProjectFolder()
{
    const core::string current = GetCurrentDirectory();
    std::string folder(current.c_str(), current.size());
    if (!folder.empty())
    {
        // The closing slash makes the prefix end at a folder boundary: removing "/work/game/"
        // leaves "Assets/A.cs" and does not touch "/work/game2/A.cs".
        folder += "/";
        ReplaceAll(folder, "\\", "/");
    }
    return folder;
}
} // namespace

bool IsSystemStacktraceLine(const char* line)
{
    if (line == nullptr)
        return false;
    const std::string_view text(line);
    for (const char* prefix : {"TevraEditor.", "TevraEngine.", "System.", "TevraScript.Lang.", "Boo.Lang."})
    {
        if (StartsWith(text, prefix))
            return true;
    }
    return false;
}

// A null trace leaves the output as it was; any other input replaces it, with an empty string when
// no frame is kept.
void PostprocessStacktrace(const char* stackTrace, core::string& output)
{
    if (stackTrace == nullptr)
        return;
    // The lines are views into stackTrace, which must stay unchanged until the loop ends.
    const std::vector<std::string_view> lines = SplitLines(stackTrace);
    const std::string projectFolder = GetProjectFolder();
    std::string result;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string_view trimmed = Trim(lines[i]);
        if (trimmed.empty() || StartsWith(trimmed, "in (unmanaged)"))
            continue;
        // Ends the whole trace here: this frame and those after it are left out, while the ones
        // already collected are kept.
        if (StartsWith(trimmed, "TevraEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        std::string line(trimmed);
        // The last line has no successor to compare with, so it skips the folding and keeps its
        // location even when it is a system frame.
        if (i + 1 < lines.size() && IsSystemStacktraceLine(line.c_str()))
        {
            // Of consecutive engine or system frames only the last one, the one that called
            // into user code, is kept, and without its location.
            if (IsSystemStacktraceLine(std::string(Trim(lines[i + 1])).c_str()))
                continue;
            const size_t at = line.find(" (at");
            if (at != std::string::npos)
                line.erase(at);
        }
        if (line.find("(wrapper managed-to-native)") != std::string::npos ||
            line.find("(wrapper delegate-invoke)") != std::string::npos ||
            line.find("at <0x00000> <unknown method>") != std::string::npos)
            continue;
        if (StartsWith(line, "[") && EndsWith(line, "]"))
            continue;
        if (StartsWith(line, "at "))
            line.erase(0, 3);
        // Only a closed "[0x...]" is cut out. The blanks on both sides of it stay, which produces
        // the double blank searched for below.
        const size_t address = line.find("[0x");
        if (address != std::string::npos)
        {
            const size_t close = line.find(']', address);
            if (close != std::string::npos)
                line.erase(address, close - address + 1);
        }
        // The order matters: an unknown file must go before "  in " is rewritten, or it would end
        // up as a location, and backslashes must be turned before the project folder, which is
        // spelled with forward slashes, can match.
        ReplaceAll(line, "  in <filename unknown>:0", "");
        ReplaceAll(line, "\\", "/");
        ReplaceAll(line, projectFolder, "");
        // With the project folder "/work/game/", "at Foo:Bar () [0x00012] in
        // /work/game/Assets/A.cs:12" has by now become "Foo:Bar ()  in Assets/A.cs:12" and ends as
        // "Foo:Bar () (at Assets/A.cs:12)".
        const size_t in = line.rfind("  in ");
        if (in != std::string::npos)
        {
            line.replace(in, 5, " (at ");
            line += ")";
        }
        result += line;
        result += "\n";
    }
    output.assign(result.c_str(), result.size());
}
} // namespace Scripting
