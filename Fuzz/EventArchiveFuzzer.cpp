// Folders of the analytics event archive, as a previous run (or anything else that wrote into the
// archive folder) left them: the input is cut at 0xff bytes into the files "e", "s", "g" and "p"
// of one container folder (a missing part leaves its file out; the first byte's low bits
// choose the folder name). The folder is loaded through a small buffer, listed and deleted;
// any bytes are read or refused, never overrun. Events whose texts are JSON objects write out
// and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Fuzz/FuzzInspect.h"
#include "Fuzz/FuzzSetup.h"
#include "Modules/TevraAnalytics/EventContainer.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
std::string s_EventArchiveFuzzRoot;

bool EventArchiveFuzzStarted()
{
    FuzzStartRuntime();
    s_EventArchiveFuzzRoot = FuzzInspectFolder("event-archive");
    CreateDirectoryRecursive(s_EventArchiveFuzzRoot.c_str());
    return true;
}

bool EventArchiveFuzzIsObject(const core::string& text)
{
    return !text.empty() && text.front() == '{' && text.back() == '}';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TevraEngine::Analytics;
    static const bool started = EventArchiveFuzzStarted();
    (void)started;
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"1700000000000001.0badf00d", "0.1", "stray", "99999999999999999999999.x"};
    const std::string name = kNames[data[0] & 3];
    const std::string archive = s_EventArchiveFuzzRoot + "/archive";
    DeleteFileOrDirectory(archive.c_str(), true);
    CreateDirectoryRecursive((archive + "/" + name).c_str());

    FuzzInspectWriteParts(archive + "/" + name, {"e", "s", "g", "p"}, data, size, 1);

    EventContainer container;
    container.SetFolder(archive.c_str());
    char buffer[7];
    const bool loaded = container.Load(name.c_str(), buffer, sizeof(buffer));
    const ContainerEventList& events = container.GetEvents();
    if (events.texts.size() != events.flags.size())
        __builtin_trap();
    uint64_t flagged = 0;
    bool allObjects = true;
    for (size_t i = 0; i < events.Size(); ++i)
    {
        flagged += events.flags[i] & 1;
        allObjects = allObjects && EventArchiveFuzzIsObject(events.texts[i]);
    }
    if (flagged != events.flaggedCount)
        __builtin_trap();

    if (loaded && allObjects && events.Size() != 0 && events.sessionHeaderCopy.find('\n') == core::string::npos)
    {
        EventContainer copy;
        copy.SetFolder(archive.c_str());
        copy.SetSessionHeader(events.sessionHeaderCopy);
        for (size_t i = 0; i < events.Size(); ++i)
            copy.AddEvent(events.texts[i], events.flags[i]);
        if (!copy.Save())
            __builtin_trap();
        EventContainer back;
        back.SetFolder(archive.c_str());
        if (!back.Load(copy.GetName(), buffer, sizeof(buffer)) || back.GetEvents().texts != events.texts ||
            back.GetEvents().flags != events.flags)
            __builtin_trap();
    }

    const std::vector<core::string> names = ListArchivedContainerNames(archive.c_str());
    for (const core::string& listed : names)
        DeleteArchivedContainer(archive.c_str(), listed);
    return 0;
}
