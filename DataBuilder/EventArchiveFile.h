#pragma once
// `DataBuilder events` and `DataBuilder inspect` for the analytics event archive: a container
// folder written by the engine's own container code from a small description, and any container
// folder read back as the dispatcher reads it.
#include <ostream>
#include <string>

// True when the path is a folder holding an events file "e" or a session header "s".
bool FolderIsEventContainer(const std::string& path);
// Writes one container into the archive folder ARCHIVE (created when missing) from the text
// description; prints the container's name to out. 0 on success, 1 with the reason on err.
int WriteEventContainer(const std::string& descriptionPath, const std::string& archive, std::ostream& out,
                        std::ostream& err);
// 0 when the engine loads the container, 1 when it refuses it. Text or one JSON document.
int InspectEventContainer(const std::string& path, bool json, std::ostream& out);
