#pragma once
// The conventions that let a renderer batch draws: the per-object values live in one constant
// buffer, "TevraPerDraw", whose members come from a fixed table of built-in groups, and the
// per-material values in "TevraPerMaterial". The layout builder checks one sub-shader's
// "TevraPerDraw" members against the table and either gives the byte layout of the groups or a
// reason code telling why the sub-shader does not follow the conventions.
//
//   PerDrawLayoutBuilder builder;
//   builder.BeginBuffer(160);
//   builder.AddMember({objectToWorld, 0, 4, 4, 0});   // name, offset, rows, columns, data type
//   builder.Finish();
//   if (builder.GetReason() == kBatchingCompatible) builder.CopyTo(layout);
#include <cstdint>

inline constexpr int kPerDrawGroupCount = 10;
inline constexpr int kBuiltinPerRendererTextureCount = 8;

// Why a sub-shader cannot be batched; 0 when it can.
enum BatchingReason : int32_t
{
    kBatchingCompatible = 0,
    kBatchingNotAnalysed = 1,
    kBatchingNarrowPerDrawMember = 3,
    kBatchingMisalignedSingle = 4,
    kBatchingMisalignedHalf = 5,
    kBatchingPastBufferEnd = 6,
    kBatchingGroupNotContiguous = 7,
    kBatchingPerDrawSizesDiffer = 8,
    kBatchingBuiltinOutsidePerDraw = 9,
    kBatchingMaterialOutsidePerMaterial = 10,
    kBatchingMaterialAsBuffer = 11,
    kBatchingTexturesInSeveralStages = 12,
    kBatchingPerDrawDataType = 13,
    kBatchingPerMaterialSizesDiffer = 15,
    kBatchingPerMaterialKind = 16,
    kBatchingHalfNotAllowed = 17,
    kBatchingMixedPrecision = 18,
    kBatchingUnknownPerMaterialMember = 19,
};

struct PerDrawLayout
{
    uint32_t groupMask = 0;
    int32_t groupStart[kPerDrawGroupCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t groupSize[kPerDrawGroupCount] = {};
    int32_t bufferSize = -1;
    bool usesHalf = false;
};

// One member of a constant buffer as the analysis sees it.
struct PerDrawMember
{
    int32_t name;     // property ID
    int32_t offset;   // bytes from the buffer's start
    int32_t rows;     // rows of a matrix, 1 for a vector
    int32_t columns;  // components per row
    int32_t dataType; // 0 single-precision float, 3 half precision, others not allowed
};

// True when the name is an entry of the built-in per-draw table, in any letter case.
bool IsBuiltinPerDrawName(const char* name);
// The group of the property's table entry (its index within the group in entry), or -1.
int FindBuiltinPerDrawEntry(int32_t propertyID, int& entry);
// The slot 0-7 of a built-in per-renderer texture (exact name), or -1.
int FindBuiltinPerRendererTexture(const char* name);
bool IsPassValueOrObjectIdName(const char* name);
// Bytes of one component of constant-buffer data types 0 to 5; 0 for others.
int GetConstantBufferComponentSize(int dataType);

class PerDrawLayoutBuilder
{
public:
    PerDrawLayoutBuilder() = default;
    ~PerDrawLayoutBuilder();
    PerDrawLayoutBuilder(const PerDrawLayoutBuilder&) = delete;
    PerDrawLayoutBuilder& operator=(const PerDrawLayoutBuilder&) = delete;

    // The first buffer sets the size and the byte map; a later one of another size is refused
    // (reason 8). A size the device cannot bind is refused with reason 6 and gets no map.
    void BeginBuffer(int32_t size);
    // Checks and places one member; nothing once a reason is recorded.
    void AddMember(const PerDrawMember& member);
    // Places the groups found; records reason 7 or 18 when they do not fit the conventions.
    void Finish();
    void CopyTo(PerDrawLayout& layout) const;

    int32_t GetReason() const { return m_Reason; }
    void SetReason(int32_t reason) { m_Reason = reason; }
    bool HasByteMap() const { return m_Map != nullptr; }
    const PerDrawLayout& GetLayout() const { return m_Layout; }

private:
    uint8_t* m_Map = nullptr; // two bytes (group, entry) per buffer byte, 0xFF free
    int32_t m_Reason = kBatchingCompatible;
    int32_t m_HalfCount = 0;
    int32_t m_SingleCount = 0;
    bool m_SizeSet = false;
    PerDrawLayout m_Layout;
};
