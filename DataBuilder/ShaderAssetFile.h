#pragma once
// Stored shaders for tests and the sample game: a shader asset written from a filled parsed form
// (and, optionally, its compressed programs) through the engine's own transfer, as the one object
// of a serialized file; `DataBuilder inspect` reads shader assets back through the engine and
// reports their sub-shaders, passes, render state, variants, program parts and entry headers.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct SerializedShader;
struct StoredShaderPrograms;
class Shader;

// The local ID of the shader in a file written by WriteShaderAsset.
constexpr int64_t kShaderAssetLocalID = 1;

// A registered shader named name, not awakened (so that it keeps its parsed form for writing),
// with a copy of form when given (else an empty parsed form carrying the name). Destroy it with
// DestroySingleObject.
Shader* CreateShaderToWrite(const char* name, const SerializedShader* form);

// The serialized file holding one shader named name with that parsed form; programs may be null
// (a shader without programs). False with the reason in error.
bool WriteShaderAsset(const char* name, const SerializedShader& form, const StoredShaderPrograms* programs,
                      std::vector<uint8_t>& out, std::string& error);

// Reads every shader of the serialized file at path through the engine and prints it. 0 (printing
// nothing when the file holds no shader), or 1 when a shader is refused.
int InspectShaderAssets(const std::string& path, std::ostream& out, std::ostream& err);
// The report of one shader read but not built; programs are the stored parts (may be null), each
// entry shown with the header the engine's entry reader makes of it (or as refused by it).
void ReportShader(Shader& shader, const StoredShaderPrograms* programs, std::ostream& out);
