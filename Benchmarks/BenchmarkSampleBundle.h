#pragma once
// The sample bundle as the run command writes it (DataBuilder's "bundle" with the content copied
// over its Data folder), written once per benchmark program into a folder of its own that goes
// when the program ends.
#include <string>

struct SampleBundleFolder
{
    std::string folder; // holds "bundle" and the runs' home folders
    std::string error;  // empty when the bundle was written
    ~SampleBundleFolder();
};

const SampleBundleFolder& WrittenSampleBundle();

// Writes the bundle and points the built-in resources at its file, as the player's redirect does
// (among them what a shader that cannot draw falls back to): for a benchmark that starts the
// engine's graphics. False, with the reason on stderr after the program's name, when the bundle
// could not be written.
bool UseSampleBundleBuiltinResources(const char* program);
