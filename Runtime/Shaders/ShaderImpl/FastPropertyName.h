#pragma once
// Shader property names as 32-bit ids. Every property, uniform and texture slot is named by text
// in shaders and materials; the engine turns each name once into a FastPropertyName and compares
// ids from then on. Names that the graphics device supplies itself carry their slot in the
// device's built-in parameter store in the id (BuiltinShaderParamNames.h):
//
//   id -1                      not initialised, "<noninit>"
//   0 .. 0x3FFFFFFF            an interned name, its position in the name list ("" is always 0)
//   0x40000000 + index         a built-in vector
//   0x80000000 + index         a built-in matrix
//   0xC0000000 + index         a built-in texture
//
//   static FastPropertyName s_MainTex;      // -1
//   s_MainTex.Init("_MainTex");              // interned (deferred until start-up when called by a
//                                            // static initialiser: keep the text static then)
//   const char* name = s_MainTex.GetName();  // valid until shutdown
//
// Safe from any thread once the engine started.
#include <cstdint>

struct FastPropertyName
{
    static constexpr int32_t kNotInitialized = -1;
    static constexpr uint32_t kBuiltinTagMask = 0xC0000000u;
    static constexpr uint32_t kBuiltinIndexMask = 0x3FFFFFFFu;
    static constexpr uint32_t kBuiltinVectorTag = 0x40000000u;
    static constexpr uint32_t kBuiltinMatrixTag = 0x80000000u;
    static constexpr uint32_t kBuiltinTextureTag = 0xC0000000u;

    int32_t index = kNotInitialized;

    // Sets the id of the name: its stored id when it was interned before, else a built-in id, else
    // the next free id. "<noninit>" (and a null name) gives -1. Before the name registry exists
    // (static initialisation) the call is queued and the id stays as it is until start-up.
    void Init(const char* name);
    static FastPropertyName FromName(const char* name);
    // The name of the id; "<noninit>" for -1 and for ids that name nothing.
    const char* GetName() const;

    bool IsBuiltin() const { return index != kNotInitialized && (static_cast<uint32_t>(index) & kBuiltinTagMask) != 0; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
};

// The CRC-32 of the name's bytes masked to 28 bits, so that callers can pack four flags above it.
uint32_t PropertyNameHash(const char* name);
// The id whose interned name has that hash (with colliding names the last in name order), or -1.
int32_t FindPropertyByNameHash(uint32_t hash);

// Start-up and shutdown of the name registry; run by the static start-up walk.
void InitializeFastPropertyNames();
// True between start-up and shutdown of the registry. Code that interns names it does not keep
// (a stack record, a temporary text) asks first: before start-up, Init keeps both for later.
bool AreFastPropertyNamesInitialized();
void CleanupFastPropertyNames();
