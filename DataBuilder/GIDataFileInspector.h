#pragma once
// DataBuilder's account of a real-time GI data file, read by the engine's own readers: its kind,
// identifier, sizes and blocks. A file is taken for one when its name is 32 hexadecimal digits
// and a known tag ("iws.neo", "vis", "rsc.neo", "rgb", "ecm", "caw", "rpc.neo", "pos").
#include <ostream>
#include <string>

// The tag of a GI data file's name ("rsc.neo"), empty for any other name.
std::string GIDataFileTagOfPath(const std::string& path);
// 0 when the engine read the file; 1 when it refused it (the reason is in the log).
int InspectGIDataFile(const std::string& path, bool json, std::ostream& out);
