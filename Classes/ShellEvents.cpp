/*
 * Replays a scripted list of shell events, keyed by tick. LoadShellEvents reads a regular file of
 * limited size and passes its text to ParseShellEvents, which turns each line of tick, event name
 * and arguments into a ShellEvent, or stops at the first bad line. ShellEventPlayer then walks the
 * list once, applying events as they come due through UIKit calls, the controller or the input and
 * system helpers. Ticks may not decrease, and the player's single cursor relies on that order.
 */
#include "Classes/ShellEvents.h"
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Classes/ShellInputEvents.h"
#include "Classes/ShellSystemEvents.h"
#include "Classes/TevraAppController.h"
#include "Platform/UIKit/UIRotation.h"
#include "Platform/UIKit/UIScreen.h"

namespace
{
// Splits a line into words separated by blanks.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t position = 0;
    while (position < line.size())
    {
        while (position < line.size() && (line[position] == ' ' || line[position] == '\t'))
            ++position;
        size_t end = position;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > position)
            words.push_back(line.substr(position, end - position));
        position = end;
    }
    return words;
}

bool Refuse(ShellEventsError& error, int line, const std::string& message)
{
    error.line = line;
    error.message = message;
    return false;
}

// The refusal text for a bad tick spells this limit out, so both have to change together.
const int64_t kMaxTick = 100000000;
} // namespace

// After a refusal, events still holds the lines accepted before the bad one, so a caller must use
// the list only on true.
bool ParseShellEvents(const std::string& text, std::vector<ShellEvent>& events, ShellEventsError& error)
{
    events.clear();
    int lineNumber = 0;
    int64_t lastTick = 0;
    size_t position = 0;
    while (position < text.size())
    {
        size_t end = text.find('\n', position);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(position, end - position);
        position = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find('\0') != std::string::npos)
            return Refuse(error, lineNumber, "a NUL byte in the line");
        // A comment takes the blanks before it along: they set it apart, they are not part of a
        // text that runs to the end of the line.
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
        {
            // In "5 resign  # x" the last kept character is at 7 and the erase starts at 8. A
            // comment in column 0 is handled apart, because comment - 1 would wrap to the largest
            // size_t.
            const size_t kept = line.find_last_not_of(" \t", comment == 0 ? 0 : comment - 1);
            line.erase(kept == std::string::npos || comment == 0 ? 0 : kept + 1);
        }
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;

        ShellEvent event;
        if (!ParseWholeNumber(words[0], 1, kMaxTick, event.tick))
            return Refuse(error, lineNumber,
                          "the line must start with a tick from 1 to 100000000, not '" + words[0] + "'");
        // Equal ticks are accepted and keep their order in the file.
        if (event.tick < lastTick)
            return Refuse(error, lineNumber, "tick " + words[0] + " comes before the tick of the line above");
        if (words.size() < 2)
            return Refuse(error, lineNumber, "an event is missing after the tick");
        const std::string& name = words[1];
        // Counts the words the event takes after its name. "10 rotate 3 x" has four words where 2
        // + 1 are allowed, so x is refused below.
        size_t arguments = 0;
        if (name == "rotate")
        {
            int64_t orientation = 0;
            if (words.size() < 3 || !ParseWholeNumber(words[2], 1, 4, orientation))
                return Refuse(error, lineNumber, "rotate needs an orientation from 1 to 4");
            event.kind = kShellEventRotate;
            event.orientation = static_cast<int>(orientation);
            arguments = 1;
        }
        else if (name == "resign")
            event.kind = kShellEventResign;
        else if (name == "activate")
            event.kind = kShellEventActivate;
        else if (name == "screen-connect")
        {
            if (words.size() < 3 || !ParseScreenSize(words[2].c_str(), event.width, event.height, event.scale))
                return Refuse(error, lineNumber, "screen-connect needs a size <width>x<height>[@scale]");
            event.kind = kShellEventScreenConnect;
            arguments = 1;
        }
        else if (name == "screen-disconnect")
        {
            int64_t index = 0;
            if (words.size() < 3 || !ParseWholeNumber(words[2], 1, 1000, index))
                return Refuse(error, lineNumber, "screen-disconnect needs a screen index of 1 or more");
            event.kind = kShellEventScreenDisconnect;
            event.screenIndex = static_cast<int>(index);
            arguments = 1;
        }
        else
        {
            std::string message;
            // The input parser goes first, and the system parser sees the line only when the name
            // is unknown to it; a known name with bad arguments stops at once with that parser's
            // message.
            ShellInputParse parsed = ParseShellInputEvent(words, line, event, arguments, message);
            if (parsed == kShellInputUnknown)
                parsed = ParseShellSystemEvent(words, line, event, arguments, message);
            if (parsed == kShellInputBad)
                return Refuse(error, lineNumber, message);
            if (parsed == kShellInputUnknown)
                return Refuse(error, lineNumber, "unknown event '" + name + "'");
        }
        if (words.size() > 2 + arguments)
            return Refuse(error, lineNumber, "unexpected '" + words[2 + arguments] + "' after the event");
        lastTick = event.tick;
        events.push_back(event);
    }
    return true;
}

bool LoadShellEvents(const char* path, std::vector<ShellEvent>& events, ShellEventsError& error)
{
    events.clear();
    if (path == nullptr || path[0] == '\0')
        return Refuse(error, 0, "no file named");
    // Non-blocking: a named pipe is refused instead of waited on.
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return Refuse(error, 0, std::string("cannot be opened: ") + strerror(errno));
    struct stat info = {};
    // The open descriptor is examined, not the path, so the file that was checked is the one that
    // is read.
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(file);
        return Refuse(error, 0, "is not a regular file");
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxShellEventsFileSize)
    {
        close(file);
        return Refuse(error, 0, "is larger than 4 MiB");
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < text.size())
    {
        // read may deliver less than asked, so each round continues at done; an interrupting
        // signal just means another try.
        const ssize_t got = read(file, &text[done], text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            // close may overwrite errno, so it is saved first.
            const int readError = errno;
            close(file);
            return Refuse(error, 0, std::string("cannot be read: ") + strerror(readError));
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(file);
    // A file that shrank while it was read is parsed as far as it goes.
    text.resize(done);
    return ParseShellEvents(text, events, error);
}

// Only a reference to the controller is kept, so it must outlive the player.
ShellEventPlayer::ShellEventPlayer(std::vector<ShellEvent> events, TevraAppController& controller)
    : m_Events(std::move(events)), m_Controller(controller)
{
}

// With events at ticks 5, 5 and 9, a call for 7 applies the first two and a call for 9 the third,
// so skipped ticks are caught up. The cursor moves on before Apply runs, so a nested call would
// start at the next event.
void ShellEventPlayer::ApplyDueEvents(int64_t tick)
{
    while (m_Next < m_Events.size() && m_Events[m_Next].tick <= tick)
        Apply(m_Events[m_Next++]);
}

void ShellEventPlayer::Apply(const ShellEvent& event)
{
    switch (event.kind)
    {
        case kShellEventRotate: uikit::RotateDevice(event.orientation); break;
        case kShellEventResign: m_Controller.WillResignActive(); break;
        case kShellEventActivate: m_Controller.DidBecomeActive(); break;
        case kShellEventScreenConnect:
        {
            UIScreenDescription screen;
            screen.width = event.width;
            screen.height = event.height;
            screen.scale = event.scale;
            uikit::ConnectScreen(screen);
            break;
        }
        case kShellEventScreenDisconnect:
        {
            // The index can be checked only now, against the screens present at this moment; a
            // missing one is reported and the replay goes on.
            const std::vector<UIScreen*> screens = UIScreen::screens();
            if (static_cast<size_t>(event.screenIndex) < screens.size())
                uikit::DisconnectScreen(screens[static_cast<size_t>(event.screenIndex)]);
            else
                fprintf(stderr, "shell events: tick %lld: there is no screen %d to disconnect\n",
                        static_cast<long long>(event.tick), event.screenIndex);
            break;
        }
        // A new system event kind must be listed here, or default hands it to the input helper.
        case kShellEventOpenURL:
        case kShellEventUserActivity:
        case kShellEventLocalNotification:
        case kShellEventBackgroundURLSession:
        case kShellEventStatusBarOrientation: ApplyShellSystemEvent(event, m_Controller); break;
        default: ApplyShellInputEvent(event); break;
    }
}

// For "1920x1080@2" the reads stop at x, at @ and at the end, giving 1920, 1080 and 2; without @
// the scale is 1. The outputs may be written even when the answer is false.
bool ParseScreenSize(const char* text, double& width, double& height, double& scale)
{
    char* end = nullptr;
    width = strtod(text, &end);
    if (end == text || *end != 'x')
        return false;
    const char* heightText = end + 1;
    height = strtod(heightText, &end);
    if (end == heightText)
        return false;
    scale = 1.0;
    if (*end == '@')
    {
        const char* scaleText = end + 1;
        scale = strtod(scaleText, &end);
        if (end == scaleText)
            return false;
    }
    return *end == '\0' && std::isfinite(width) && std::isfinite(height) && std::isfinite(scale) && width > 0.0 &&
           height > 0.0 && scale > 0.0 && width <= 100000.0 && height <= 100000.0 && scale <= 16.0;
}

// The words must come from this same line and include tick and name. Just one blank after the name
// is dropped, so further blanks belong to the text: "5 name two words" gives "two words".
std::string RestAfterEventName(const std::vector<std::string>& words, const std::string& line)
{
    size_t position = line.find(words[0]) + words[0].size();
    position = line.find(words[1], position) + words[1].size();
    if (position < line.size())
        ++position;
    return position < line.size() ? line.substr(position) : std::string();
}

// Signs and blanks are refused. value stays untouched when the text is no number, but is written
// when the number merely falls outside the range.
bool ParseWholeNumber(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value)
{
    if (text.empty())
        return false;
    // Leading zeros do not count toward the length; 19 significant digits always fit 64 bits
    // unsigned, and more are beyond any maximum.
    uint64_t number = 0;
    int significant = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        if (significant == 0 && c == '0')
            continue;
        if (++significant > 19)
            return false;
        number = number * 10 + uint64_t(c - '0');
    }
    // Nineteen nines fit uint64_t but exceed INT64_MAX, and the cast below needs a value that
    // fits.
    if (number > uint64_t(INT64_MAX))
        return false;
    value = int64_t(number);
    return value >= minimum && value <= maximum;
}
