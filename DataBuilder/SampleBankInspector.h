#pragma once
// `DataBuilder inspect` for a sample bank: its samples as the audio kit's bank reader describes
// them (name, channels, rate, length, stored bytes, format, loop, channel mask). A resource file
// that holds several banks one after another (on 16-byte boundaries) has each listed with its
// offset; its JSON is then one document with the array "sampleBanks".
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

// True when the file starts with the sample bank signature "FSB5".
bool FileStartsWithSampleBankSignature(const std::string& path);
// 0 when the reader opens the bank, 1 when it refuses it (its log entry says why). Text or one
// JSON document goes to out.
int InspectSampleBank(const std::string& path, bool json, std::ostream& out);
int InspectSampleBankBytes(const uint8_t* bytes, size_t size, const std::string& shownName, bool json, std::ostream& out);
