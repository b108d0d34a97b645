/*
 * Turns the arguments into an ordered list of steps, then plays them against a player through
 * PlayerConnectionHost. The whole command line is parsed before the socket opens, so a mistake in
 * the last argument is reported with nothing sent. The steps go out in the order given, and
 * replies are read only after the last of them. Problems are written to err, and the exit status
 * tells them apart: 2 for bad arguments, 1 for a failed connection, send or wait for replies, 0
 * otherwise.
 */
#include "DataBuilder/PlayerConnectionCommand.h"
#include <cerrno>
#include <cstdlib>
#include "DataBuilder/PlayerConnectionHost.h"

namespace
{
const char* const kConnectUsage =
    "Usage: DataBuilder connect --port PORT [--send ID TEXT]... [--raw HEX]... [--replies COUNT]\n"
    "                           [--timeout-ms MS]\n"
    "\n"
    "Connects to a player listening on 127.0.0.1:PORT (started with -player-connection-port PORT),\n"
    "sends in the given order messages (ID, a GUID as xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx, with the\n"
    "bytes of TEXT as payload) and raw bytes (HEX, two hex digits a byte, sent as they are), then\n"
    "prints the player's messages, one line each: 'reply ID TEXT'. It waits for COUNT of them (0\n"
    "by default) for at most MS milliseconds (10000 by default). Exit status 1 when the player\n"
    "cannot be reached, closes the connection or sends fewer replies.\n";

// Returns the exit status, so that a caller reports the problem and leaves in one statement.
int Usage(std::ostream& err, const std::string& problem)
{
    err << "DataBuilder connect: " << problem << "\n" << kConnectUsage;
    return 2;
}

// Takes decimal digits only: strtoul by itself would also accept leading blanks, a sign and
// trailing text, and would turn "-1" into a huge number. A number above maximum gives false, but
// value has been overwritten by then.
bool ParseNumber(const std::string& text, unsigned long maximum, unsigned long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoul leaves errno alone when it succeeds, so an old error has to be cleared for ERANGE to
    // tell of an overflow.
    errno = 0;
    value = strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && value <= maximum;
}

// Appends one byte for each pair of digits: "0aFF" adds 0x0a and 0xff. An odd count or a foreign
// character is refused before anything is appended; empty text is accepted and adds nothing.
bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2 != 0 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    return true;
}

// Printable ASCII as it is, anything else as \xNN.
std::string Printable(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes)
    {
        // The backslash is escaped as well, so that the four characters \x41 sent by a player
        // cannot be mistaken for an escaped byte. A newline comes out as \x0a, which keeps each
        // reply on one line.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            text.push_back(static_cast<char>(byte));
        else
        {
            text += "\\x";
            text.push_back(kDigits[byte >> 4]);
            text.push_back(kDigits[byte & 0xF]);
        }
    }
    return text;
}

struct Step
{
    // Set for --raw: the bytes then go out unframed and id plays no part.
    bool raw = false;
    PlayerConnectionMessageId id;
    std::vector<uint8_t> bytes;
};
} // namespace

int RunPlayerConnectionCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    // One past the largest port, so that a missing --port can be told from port 0, which the
    // parser accepts.
    unsigned long port = 65536;
    unsigned long replies = 0;
    unsigned long timeoutMs = 10000;
    std::vector<Step> steps;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // How many arguments follow this one. An option with too few values matches no branch and
        // ends in the last else, hence "incomplete" in its message.
        const size_t left = arguments.size() - i - 1;
        if (argument == "--help" || argument == "-h")
        {
            out << kConnectUsage;
            return 0;
        }
        if (argument == "--port" && left >= 1)
        {
            if (!ParseNumber(arguments[++i], 65535, port))
                return Usage(err, "--port wants a port from 0 to 65535");
        }
        else if (argument == "--replies" && left >= 1)
        {
            if (!ParseNumber(arguments[++i], 1000000, replies))
                return Usage(err, "--replies wants a count");
        }
        else if (argument == "--timeout-ms" && left >= 1)
        {
            if (!ParseNumber(arguments[++i], 3600000, timeoutMs))
                return Usage(err, "--timeout-ms wants milliseconds, at most an hour");
        }
        else if (argument == "--send" && left >= 2)
        {
            Step step;
            const std::string& id = arguments[++i];
            if (!ParsePlayerConnectionMessageId(id.data(), id.size(), step.id))
                return Usage(err, "'" + id + "' is not a message identifier");
            const std::string& text = arguments[++i];
            // The payload is the characters alone, without a terminating zero; an empty TEXT gives
            // an empty payload.
            step.bytes.assign(text.begin(), text.end());
            steps.push_back(step);
        }
        else if (argument == "--raw" && left >= 1)
        {
            Step step;
            step.raw = true;
            if (!ParseHex(arguments[++i], step.bytes))
                return Usage(err, "--raw wants hex digits, two a byte");
            steps.push_back(step);
        }
        else
            return Usage(err, "unknown or incomplete option " + argument);
    }
    if (port > 65535)
        return Usage(err, "connect needs --port");

    PlayerConnectionHost host;
    std::string error;
    if (!host.Connect(static_cast<uint16_t>(port), error))
    {
        err << "DataBuilder connect: " << error << "\n";
        return 1;
    }
    for (const Step& step : steps)
    {
        const bool sent = step.raw ? host.SendRaw(step.bytes.data(), step.bytes.size())
                                   : host.SendMessage(step.id, step.bytes.data(), step.bytes.size());
        if (!sent)
        {
            err << "DataBuilder connect: the player closed the connection\n";
            return 1;
        }
    }
    for (unsigned long received = 0; received < replies; ++received)
    {
        PlayerConnectionHostMessage message;
        // The cast to int keeps the value, since parsing capped timeoutMs at 3600000.
        if (!host.Receive(static_cast<int>(timeoutMs), message))
        {
            err << "DataBuilder connect: " << received << " of " << replies << " replies arrived\n";
            return 1;
        }
        out << "reply " << FormatPlayerConnectionMessageId(message.id).c_str() << " " << Printable(message.payload)
            << "\n";
    }
    // Reached only when enough replies came; skipped frames are mentioned but leave the exit
    // status at 0.
    if (host.GetRefusedFrameCount() > 0)
        err << "DataBuilder connect: skipped " << host.GetRefusedFrameCount() << " frames of the player that were refused\n";
    return 0;
}
