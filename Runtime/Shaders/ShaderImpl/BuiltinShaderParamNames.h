#pragma once
// The names of the shader parameters that the graphics device supplies itself: the per-draw
// matrices, built-in vectors, matrices and textures. A name found here is addressed by its table
// index (the slot of its value in the device's built-in parameter store) instead of by an interned
// name. Each table holds its canonical names (index = position), aliases (other names of an index)
// and array names (the base name of an array, naming its first element). Created at the start-up
// of the property names (FastPropertyName.h) and read without a lock until shutdown.
#include <cstdint>

inline constexpr int kBuiltinPerDrawMatrixCount = 6;
inline constexpr int kBuiltinVectorParamCount = 121;
inline constexpr int kBuiltinMatrixParamCount = 21;
inline constexpr int kBuiltinTextureCount = 26;

struct BuiltinParameterNames
{
    // Builds the sorted lookups and the array sizes; does nothing when they exist.
    static void Create();
    static void Destroy();
};

// Name to index (into `index` when given); false when the table does not hold the name. Names are
// compared byte for byte, so case matters.
bool FindBuiltinMatrixParam(const char* name, int32_t* index = nullptr); // per-draw matrices
bool FindBuiltinVectorParam(const char* name, int32_t* index = nullptr);
bool FindBuiltinMatrixProperty(const char* name, int32_t* index = nullptr);
bool FindBuiltinTexture(const char* name, int32_t* index = nullptr);
// Index to canonical name; "<noninit>" outside the table.
const char* GetBuiltinMatrixParamName(int32_t index); // per-draw matrices
const char* GetBuiltinVectorName(int32_t index);
const char* GetBuiltinMatrixName(int32_t index);
const char* GetBuiltinTextureName(int32_t index);
// The number of consecutive slots that the index's name covers (1 unless it starts an array; 0
// outside the table).
uint16_t GetBuiltinVectorArraySize(int32_t index);
uint16_t GetBuiltinMatrixArraySize(int32_t index);
