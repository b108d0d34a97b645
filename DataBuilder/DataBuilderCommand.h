#pragma once
// The DataBuilder command: `DataBuilder <command> [options] [arguments]`. Exit status 0 on
// success, 1 when the work fails (an archive the engine refuses, a file that cannot be read or
// written), 2 on bad usage (with a usage text on err). Engine log entries go to err.
#include <ostream>
#include <string>
#include <vector>

// arguments excludes the program name.
int RunDataBuilder(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
