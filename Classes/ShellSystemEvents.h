#pragma once
// The lines of the shell events file for what the system hands the application delegate:
//
//   open-url <url> [<source-application>]   the application is asked to open the URL (UTF-8,
//                                           a scheme, no blanks, at most 8192 bytes; "#" starts
//                                           a comment, so a fragment cannot be given), on behalf
//                                           of the application with that bundle identifier
//   user-activity <url>                     a web page continued in the application: an http
//                                           or https URL
//   local-notification [<alert body>]       a local notification fires; its alert text is the
//                                           rest of the line (UTF-8, at most 1024 bytes)
//   background-url-session <identifier>     a background URL session has events waiting
//   status-bar-orientation <orientation>    the status bar turns: 1 portrait, 2 upside down,
//                                           3 landscape right, 4 landscape left
#include <string>
#include <vector>
#include "Classes/ShellEvents.h"
#include "Classes/ShellInputEvents.h"

// words: the line's words (tick, name, arguments); line: the line without its comment.
// On success arguments is the number of words the event took after its name.
ShellInputParse ParseShellSystemEvent(const std::vector<std::string>& words, const std::string& line, ShellEvent& event,
                                      size_t& arguments, std::string& message);
// Hands the event to the application delegate, as the system calls it.
void ApplyShellSystemEvent(const ShellEvent& event, TevraAppController& controller);
