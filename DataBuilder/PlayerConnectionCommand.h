#pragma once
// `DataBuilder connect`: talks to a player whose connection listens (see its usage text).
#include <ostream>
#include <string>
#include <vector>

int RunPlayerConnectionCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
