#pragma once
// Shader keyword names and their indices. The process's global map hands out indices 0-255 (the
// built-in keywords first, at fixed indices), each shader's local map 256-319. Indices are given
// in creation order and never reused; a keyword past its map's range is refused (logged once per
// name) so that it never shares another keyword's bit.
//
//   int32_t fog = GetGlobalKeywordMap().Create("FOG_LINEAR");   // 17, in every run
//   ShaderLocalKeywordSpace space;
//   CreateLocalKeywordSpace(space, GetGlobalKeywordMap());
//   int32_t local = space.localMap.Create("_SPECULAR");          // 256 for a shader's first
#include <cstdint>
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

enum ShaderKeywordType : int32_t
{
    kShaderKeywordTypeNone = 0,
    kShaderKeywordTypeUserDefined = 1, // a request: stored as kShaderKeywordTypeShaderDefined
    kShaderKeywordTypeBuiltin = 2,
    kShaderKeywordTypeEngineDefined = 6,
    kShaderKeywordTypeBuiltinAutoStripped = 10,
    kShaderKeywordTypeShaderDefined = 16,
};

class ShaderKeywordMap
{
public:
    ShaderKeywordMap(int32_t first, int32_t end);
    virtual ~ShaderKeywordMap();
    ShaderKeywordMap(const ShaderKeywordMap&) = delete;
    ShaderKeywordMap& operator=(const ShaderKeywordMap&) = delete;

    // The keyword's index, created when new; -1 for a null or empty name and for a new name past
    // the map's range (logged once per name).
    virtual int32_t Create(const char* name) { return Create(name, kShaderKeywordTypeUserDefined); }
    virtual int32_t Create(const char* name, int32_t type);
    // The index, or -1.
    virtual int32_t Find(const char* name) const;
    // The name of an index (valid while the map lives), or null.
    virtual const char* GetName(int32_t index) const;
    // The type of an index, or 0.
    virtual int32_t GetType(int32_t index) const;
    // The map's range becomes [first, first + count).
    virtual void Resize(int32_t count);

    uint32_t GetCount() const;
    int32_t GetFirstIndex() const { return m_First; }
    int32_t GetEndIndex() const { return m_End; }
    const ShaderKeywordSet& GetOwnedIndexMask() const { return m_OwnedMask; }

protected:
    int32_t CreateUnlocked(const char* name, int32_t type, const char* overflowMessage);
    int32_t FindUnlocked(const char* name) const;
    const char* GetNameUnlocked(int32_t index) const;
    int32_t GetTypeUnlocked(int32_t index) const;
    void ResizeUnlocked(int32_t count);

private:
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const;
    };
    struct Entry
    {
        int32_t index;
        int32_t type;
    };
    typedef std::map<const char*, Entry, NameLess, stl_allocator<std::pair<const char* const, Entry>, kMemShaderId>>
        NameMap;

    NameMap m_Names;
    // Entry i is the name of index first + i.
    dynamic_array<const char*> m_ByIndex;
    ShaderKeywordSet m_OwnedMask;
    int32_t m_First;
    int32_t m_End;
};

// The process's map of global keywords, [0, 256). Any thread: creation and resizing are
// exclusive, queries shared.
class ShaderGlobalKeywordMap : public ShaderKeywordMap
{
public:
    ShaderGlobalKeywordMap();
    using ShaderKeywordMap::Create;
    int32_t Create(const char* name, int32_t type) override;
    int32_t Find(const char* name) const override;
    const char* GetName(int32_t index) const override;
    int32_t GetType(int32_t index) const override;
    void Resize(int32_t count) override;

private:
    mutable ReadWriteSpinLock m_Lock;
};

// A shader's own keywords, [256, 320). Changed only while its shader is read or built.
class ShaderLocalKeywordMap : public ShaderKeywordMap
{
public:
    ShaderLocalKeywordMap();
    using ShaderKeywordMap::Create;
    int32_t Create(const char* name, int32_t type) override;
};

// A shader's keyword space: the global map with the shader's local one.
struct ShaderLocalKeywordSpace
{
    ShaderGlobalKeywordMap* globalMap = nullptr;
    ShaderLocalKeywordMap localMap;
};
void CreateLocalKeywordSpace(ShaderLocalKeywordSpace& space, ShaderGlobalKeywordMap& globalMap);

// The built-in keywords in index order ("SPOT" 0 ... "EDITOR_VISUALIZATION" 32).
struct BuiltinShaderKeyword
{
    const char* name;
    int32_t type;
};
inline constexpr int kBuiltinShaderKeywordCount = 33;
extern const BuiltinShaderKeyword kBuiltinShaderKeywords[kBuiltinShaderKeywordCount];
// Creates them in a fresh map, so that they get their fixed indices.
void RegisterBuiltinShaderKeywords(ShaderKeywordMap& map);

// The process's global map (between the shader subsystem's start-up and cleanup).
ShaderGlobalKeywordMap& GetGlobalKeywordMap();
// Creates the global map with the built-in keywords; the cleanup destroys it.
void InitializeGlobalKeywordMap();
void CleanupGlobalKeywordMap();
