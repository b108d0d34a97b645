#pragma once
// DataBuilder's account of a stored audio mixer constant, read by the engine's reader: its
// groups (tree, names, volumes), effects, snapshots and exposed parameters.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

bool FileStartsWithAudioMixerConstantSignature(const std::string& path);
// 0 when the engine read the constant; 1 when it refused it (the reason is in the log).
int InspectAudioMixerConstant(const std::string& path, bool json, std::ostream& out);
int InspectAudioMixerConstantBytes(const uint8_t* bytes, size_t size, const std::string& shownName, bool json,
                                   std::ostream& out);
