#pragma once
// Runs another program from a benchmark (DataBuilder writing a bundle, the player playing it) with
// its output thrown away and a time limit.
#include <string>
#include <vector>

struct ChildRun
{
    double seconds = 0.0;
    std::string error; // empty when the child ran and exited with status 0
};

// Runs the program (arguments[0], a path) and waits for it, timing it from the start to its exit;
// a child still running after five minutes is stuck, not slow: it is killed and the run reported.
ChildRun RunChild(const std::vector<std::string>& arguments);
