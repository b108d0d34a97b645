#pragma once
// Movies read back through the video layer the player plays them with: the tracks, every picture
// decoded and every sound sample counted.
#include <ostream>
#include <string>

// A QuickTime or MPEG-4 file: its first box is "ftyp", "moov", "mdat", "wide" or "free".
bool FileStartsWithMovieSignature(const std::string& path);
// Text or JSON on out; 0 when the layer reads it whole, 1 when it refuses it (the reason on out).
int InspectMovie(const std::string& path, bool json, std::ostream& out);
