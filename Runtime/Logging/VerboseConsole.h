#pragma once
// Whether the console also carries the start-up detail that only someone chasing a problem reads:
// the graphics driver's extension list, one line per worker thread, the script classes of
// subsystems this build does not contain. Off by default; the player turns it on with
// --shell-verbose. Set once at start-up, read from any thread.

void SetVerboseConsole(bool verbose);
bool IsVerboseConsole();
