#include "DataBuilder/EventArchiveFile.h"
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "Modules/TevraAnalytics/EventContainer.h"
#include "Platform/Foundation/RapidJson.h"

namespace
{
constexpr size_t kEventArchiveReadBuffer = 2048;

// The rest of the line after the statement word and one blank.
std::string EventArchiveRest(const std::string& line, size_t wordLength)
{
    return line.size() > wordLength + 1 ? line.substr(wordLength + 1) : std::string();
}
} // namespace

bool FolderIsEventContainer(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error) &&
           (std::filesystem::is_regular_file(path + "/e", error) || std::filesystem::is_regular_file(path + "/s", error));
}

int WriteEventContainer(const std::string& descriptionPath, const std::string& archive, std::ostream& out,
                        std::ostream& err)
{
    std::ifstream description(descriptionPath);
    if (!description)
    {
        err << "DataBuilder events: cannot read " << descriptionPath << "\n";
        return 1;
    }
    TevraEngine::Analytics::EventContainer container;
    container.SetFolder(archive.c_str());
    std::string line;
    int lineNumber = 0;
    uint64_t position = 0;
    while (std::getline(description, line))
    {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = descriptionPath + ":" + std::to_string(lineNumber) + ": ";
        if (line.rfind("session ", 0) == 0)
            container.SetSessionHeader(EventArchiveRest(line, 7).c_str());
        else if (line.rfind("group ", 0) == 0)
            container.SetGroupHeader(EventArchiveRest(line, 5).c_str());
        else if (line.rfind("position ", 0) == 0)
        {
            const std::string number = EventArchiveRest(line, 8);
            char* end = nullptr;
            errno = 0;
            position = std::strtoull(number.c_str(), &end, 10);
            if (number.empty() || *end != '\0' || errno != 0 || number[0] == '-')
            {
                err << where << "position takes a whole number\n";
                return 1;
            }
        }
        else if (line.rfind("event ", 0) == 0)
        {
            std::string text = EventArchiveRest(line, 5);
            uint32_t flags = 0;
            if (!text.empty() && text[0] >= '0' && text[0] <= '9')
            {
                char* end = nullptr;
                errno = 0;
                const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
                if (errno != 0 || value > 0xFFFFFFFFull || *end != ' ')
                {
                    err << where << "event flags are a whole number up to 4294967295, then a blank\n";
                    return 1;
                }
                flags = static_cast<uint32_t>(value);
                text = end + 1;
            }
            if (text.empty())
            {
                err << where << "an event needs its JSON text\n";
                return 1;
            }
            container.AddEvent(text.c_str(), flags);
        }
        else
        {
            err << where << "expected session, group, position or event\n";
            return 1;
        }
    }
    if (container.GetEventCount() == 0)
    {
        err << "DataBuilder events: " << descriptionPath << " holds no event\n";
        return 1;
    }
    if (position > container.GetEventCount())
    {
        err << "DataBuilder events: the position is past the last event\n";
        return 1;
    }
    container.SetPosition(position);
    std::error_code error;
    std::filesystem::create_directories(archive, error);
    if (!container.Save())
    {
        err << "DataBuilder events: cannot write a container into " << archive << "\n";
        return 1;
    }
    out << container.GetName().c_str() << "\n";
    return 0;
}

int InspectEventContainer(const std::string& path, bool json, std::ostream& out)
{
    std::filesystem::path folder(path);
    while (!folder.empty() && !folder.has_filename())
        folder = folder.parent_path();
    const std::string name = folder.filename().string();
    const std::string archive = folder.parent_path().string();
    TevraEngine::Analytics::EventContainer container;
    container.SetFolder(archive.c_str());
    char buffer[kEventArchiveReadBuffer];
    if (!container.Load(name.c_str(), buffer, sizeof(buffer)))
        return 1;
    const TevraEngine::Analytics::ContainerEventList& events = container.GetEvents();
    const bool dispatched = TevraEngine::Analytics::HasDispatchedMarker(archive.c_str(), name.c_str());
    if (json)
    {
        rapidjson::StringBuffer text;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
        writer.StartObject();
        writer.Key("eventContainer");
        writer.String(name.c_str());
        writer.Key("seconds");
        writer.Uint(container.GetSeconds());
        writer.Key("counter");
        writer.Uint(container.GetCounter());
        writer.Key("sessionKey");
        writer.Uint(container.GetSessionKey());
        writer.Key("sessionHeader");
        writer.String(container.GetSessionHeader().c_str());
        writer.Key("groupHeader");
        writer.String(container.GetGroupHeader().c_str());
        writer.Key("position");
        writer.Uint64(container.GetPosition());
        writer.Key("dispatched");
        writer.Bool(dispatched);
        writer.Key("flagged");
        writer.Uint64(events.flaggedCount);
        writer.Key("events");
        writer.StartArray();
        for (size_t i = 0; i < events.Size(); ++i)
        {
            writer.StartObject();
            writer.Key("flags");
            writer.Uint(events.flags[i]);
            writer.Key("text");
            writer.String(events.texts[i].c_str());
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
        out << text.GetString() << "\n";
        return 0;
    }
    out << "event container '" << name << "': seconds " << container.GetSeconds() << ", counter "
        << container.GetCounter() << ", session key " << std::hex << container.GetSessionKey() << std::dec << "\n";
    out << "  session header: " << container.GetSessionHeader().c_str() << "\n";
    if (!container.GetGroupHeader().empty())
        out << "  group header: " << container.GetGroupHeader().c_str() << "\n";
    out << "  " << events.Size() << " events, " << events.flaggedCount << " closing, position "
        << container.GetPosition() << (dispatched ? ", marked dispatched" : "") << "\n";
    for (size_t i = 0; i < events.Size(); ++i)
        out << "  event " << i << " flags " << events.flags[i] << ": " << events.texts[i].c_str() << "\n";
    return 0;
}
