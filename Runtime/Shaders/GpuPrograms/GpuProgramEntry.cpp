/*
 * Decodes one stored shader program entry into a new SerializedSubProgram. The entry is a plain
 * sequence without offsets or tags: version, type, statistics, keywords, code, channels,
 * constant-buffer groups, then resources. Each Read function must therefore consume exactly what
 * its version stored, even values it does not use, or whatever follows is misread. They share one
 * EntryReader, whose first failed read ends the decoding and supplies the words for the error
 * message. The public functions own the program until decoding succeeds and then hand it to the
 * caller.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramEntry.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"

namespace
{
// Reads the entry's little-endian words and padded texts; the first read that does not fit
// names what was missing and makes every later read fail too.
class EntryReader
{
public:
    EntryReader(const uint8_t* begin, const uint8_t* end) : m_Begin(begin), m_Position(begin), m_End(end) {}

    // Builds the value byte by byte, so neither the host's byte order nor the alignment of the
    // entry in memory matters. On failure the value and the position stay as they were.
    bool Word(uint32_t& value, const char* what)
    {
        if (!Fits(4, what))
            return false;
        value = static_cast<uint32_t>(m_Position[0]) | (static_cast<uint32_t>(m_Position[1]) << 8) |
                (static_cast<uint32_t>(m_Position[2]) << 16) | (static_cast<uint32_t>(m_Position[3]) << 24);
        m_Position += 4;
        return true;
    }
    bool Int(int32_t& value, const char* what)
    {
        uint32_t word = 0;
        if (!Word(word, what))
            return false;
        value = static_cast<int32_t>(word);
        return true;
    }
    // A byte count, the bytes and the zero bytes up to the next multiple of 4, all inside the
    // entry.
    bool Text(core::string& value, const char* what)
    {
        // A length of 5 takes 4 + 8 bytes: the count, the text and three padding bytes. The
        // padding has to be present here, unlike after the code.
        uint32_t length = 0;
        if (!Word(length, what) || !Fits(Padded(length), what))
            return false;
        value.assign(reinterpret_cast<const char*>(m_Position), length);
        m_Position += Padded(length);
        return true;
    }
    // A count of items of at least minimumItemBytes each: refused when the rest cannot hold them.
    bool Count(uint32_t& count, size_t minimumItemBytes, const char* what)
    {
        if (!Word(count, what))
            return false;
        // A count of 10 parameters at 28 bytes each needs 280 bytes left, so a damaged count is
        // refused before a loop starts on it. The product is 64-bit and cannot wrap. Passing does
        // not promise that the items fit, as they may be longer than the minimum, so their own
        // reads still check.
        if (static_cast<uint64_t>(count) * minimumItemBytes > Remaining())
            return Fail(what);
        return true;
    }
    // The code: its length must not exceed what remains; reading goes on after its padding.
    template <class Bytes>
    bool Code(Bytes& code, uint32_t& offset)
    {
        uint32_t length = 0;
        // Only the code itself has to fit, not its padding. With length 6 and 7 bytes left the
        // code is accepted, and the position stops at the end instead of going 8 bytes on.
        if (!Word(length, "code length") || !Fits(length, "code"))
            return false;
        // Counted from the start of the entry and taken before the position moves, so it points at
        // the first code byte, past the length word.
        offset = static_cast<uint32_t>(m_Position - m_Begin);
        code.assign(m_Position, m_Position + length);
        const uint64_t padded = Padded(length);
        m_Position = padded <= Remaining() ? m_Position + padded : m_End;
        return true;
    }

    const char* GetMissing() const { return m_Missing; }
    size_t GetPosition() const { return static_cast<size_t>(m_Position - m_Begin); }
    size_t GetSize() const { return static_cast<size_t>(m_End - m_Begin); }

private:
    // Rounds up to a multiple of 4 in 64 bits: 5 gives 8, 8 stays 8, and a length near the 32-bit
    // limit grows past it instead of wrapping to a small number that would seem to fit.
    static uint64_t Padded(uint32_t length) { return (static_cast<uint64_t>(length) + 3u) & ~uint64_t{3}; }
    size_t Remaining() const { return static_cast<size_t>(m_End - m_Position); }
    bool Fits(uint64_t bytes, const char* what)
    {
        // A failure is final: even a read that would fit is refused from here on, so callers can
        // chain reads with || and the recorded name remains that of the first one. Only the
        // pointer is kept, so what must outlive the reader, as literals do.
        if (m_Missing != nullptr)
            return false;
        if (bytes > Remaining())
            return Fail(what);
        return true;
    }
    bool Fail(const char* what)
    {
        if (m_Missing == nullptr)
            m_Missing = what;
        return false;
    }

    const uint8_t* m_Begin;
    const uint8_t* m_Position;
    const uint8_t* m_End;
    const char* m_Missing = nullptr;
};

// Smallest encoded sizes of the listed items, for the counts' plausibility check.
constexpr size_t kKeywordBytes = 4;
constexpr size_t kChannelBytes = 8;
// Name length, size and parameter count. The structure count of newer versions is left out, since
// the minimum has to hold for older entries as well.
constexpr size_t kGroupBytes = 12;
// 4 for an empty name and six integers of 4 bytes.
constexpr size_t kParameterBytes = 28;
constexpr size_t kStructureBytes = 20;
// Name length, kind, index and extra. The flags word that some textures carry is not counted.
constexpr size_t kResourceBytes = 16;

enum ResourceKind : uint32_t
{
    kResourceTexture = 0,
    kResourceConstantBuffer = 1,
    kResourceBuffer = 2,
    kResourceRandomWrite = 3,
    kResourceSampler = 4,
};

// Adds each keyword to the map if needed and enables it in the set. The map belongs to the caller:
// keywords created before a later read fails are not taken out again.
bool ReadKeywords(EntryReader& reader, ShaderKeywordMap& map, ShaderKeywordSet& set, const char* what)
{
    uint32_t count = 0;
    if (!reader.Count(count, kKeywordBytes, what))
        return false;
    core::string name;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!reader.Text(name, what))
            return false;
        set.Enable(map.Create(name.c_str()));
    }
    return true;
}

// A parameter: its name and type, rows, columns, is-matrix, array size and index; prefix is the
// structure name a member is placed under ("" for plain parameters).
bool ReadParameter(EntryReader& reader, SerializedSubProgram& program, const core::string& prefix)
{
    core::string name;
    int32_t type = 0, rows = 0, columns = 0, isMatrix = 0, arraySize = 0, index = 0;
    if (!reader.Text(name, "parameter name") || !reader.Int(type, "parameter type") ||
        !reader.Int(rows, "parameter row count") || !reader.Int(columns, "parameter column count") ||
        !reader.Int(isMatrix, "parameter matrix flag") || !reader.Int(arraySize, "parameter array size") ||
        !reader.Int(index, "parameter index"))
        return false;
    // A member "color" of structure "Light" is added as "Light.color". An empty structure name
    // gives an empty prefix, and its members are then added like plain parameters.
    if (!prefix.empty())
    {
        core::string full(prefix);
        full.append(".");
        full.append(name.c_str());
        name = full;
    }
    // Matrices pass on their row count and vectors their column count. Both counts are stored for
    // either kind, so both are read above.
    if (isMatrix != 0)
        program.AddMatrixParam(name.c_str(), index, arraySize, type, rows);
    else
        program.AddVectorParam(name.c_str(), index, arraySize, type, columns);
    return true;
}

bool ReadStructure(EntryReader& reader, SerializedSubProgram& program)
{
    core::string name;
    int32_t index = 0, arraySize = 0, structSize = 0;
    uint32_t members = 0;
    if (!reader.Text(name, "structure name") || !reader.Int(index, "structure index") ||
        !reader.Int(arraySize, "structure array size") || !reader.Int(structSize, "structure size") ||
        !reader.Count(members, kParameterBytes, "structure member count"))
        return false;
    // The structure is added before its members, which follow as ordinary parameters under its
    // name.
    program.AddStructParam(name.c_str(), index, arraySize, structSize);
    for (uint32_t i = 0; i < members; ++i)
        if (!ReadParameter(reader, program, name))
            return false;
    return true;
}

bool ReadGroups(EntryReader& reader, SerializedSubProgram& program, uint32_t version)
{
    uint32_t groups = 0;
    if (!reader.Count(groups, kGroupBytes, "constant-buffer group count"))
        return false;
    const core::string noPrefix;
    core::string name;
    for (uint32_t group = 0; group < groups; ++group)
    {
        int32_t size = 0;
        uint32_t parameters = 0;
        // Group 0 stores a name and a size like the others, so they are read before being ignored.
        // For later groups the buffer is added first, then its parameters and structures, before
        // the next group begins.
        if (!reader.Text(name, "constant-buffer name") || !reader.Int(size, "constant-buffer size") ||
            !reader.Count(parameters, kParameterBytes, "parameter count"))
            return false;
        // Group 0 holds what lives outside constant buffers: its name and size mean nothing.
        if (group > 0)
            program.AddConstantBuffer(name.c_str(), size);
        for (uint32_t i = 0; i < parameters; ++i)
            if (!ReadParameter(reader, program, noPrefix))
                return false;
        // Entries up to this version have no structure count here. Reading one would take the
        // first word of the next group, or of the resource list after the last group.
        if (version <= kShaderEntryNoStructures)
            continue;
        uint32_t structures = 0;
        if (!reader.Count(structures, kStructureBytes, "structure count"))
            return false;
        for (uint32_t i = 0; i < structures; ++i)
            if (!ReadStructure(reader, program))
                return false;
    }
    return true;
}

bool ReadResources(EntryReader& reader, SerializedSubProgram& program, uint32_t version)
{
    uint32_t resources = 0;
    if (!reader.Count(resources, kResourceBytes, "resource count"))
        return false;
    core::string name;
    for (uint32_t i = 0; i < resources; ++i)
    {
        uint32_t kind = 0;
        int32_t index = 0, extra = 0;
        if (!reader.Text(name, "resource name") || !reader.Word(kind, "resource kind") ||
            !reader.Int(index, "resource index") || !reader.Int(extra, "resource extra"))
            return false;
        switch (kind)
        {
            case kResourceTexture:
            {
                uint32_t flags = 0;
                // The flags word exists only in versions after kShaderEntryNoTextureFlags. For
                // older entries the version test stops the read, and flags stays 0.
                if (version > kShaderEntryNoTextureFlags && !reader.Word(flags, "texture flags"))
                    return false;
                // Newer entries store the sampler index as the whole of extra, and pack the rest
                // into flags: bit 0 is the yes/no argument and bits 1 to 7 the last one. Flags of
                // 5 give true and 2.
                if (version > kShaderEntryPackedTextureExtra)
                {
                    program.AddTextureParam(name.c_str(), index, extra, (flags & 1u) != 0,
                                            static_cast<int32_t>((flags >> 1) & 0x7Fu));
                }
                else
                {
                    // Older entries pack two values into extra: the sampler in the upper 24 bits,
                    // the last argument in the low 8. 0x302 gives sampler 3 and 2; 0xFFFFFF02
                    // gives sampler -1 and 2. The unsigned cast keeps the shift from copying the
                    // sign bit, so the comparison with 0xFFFFFF works.
                    const uint32_t sampler = static_cast<uint32_t>(extra) >> 8;
                    program.AddTextureParam(name.c_str(), index,
                                            sampler == 0xFFFFFFu ? -1 : static_cast<int32_t>(sampler),
                                            version > kShaderEntryNoTextureFlags && flags != 0,
                                            static_cast<int32_t>(static_cast<uint32_t>(extra) & 0xFFu));
                }
                break;
            }
            case kResourceConstantBuffer: program.AddConstantBufferBinding(name.c_str(), index); break;
            case kResourceBuffer: program.AddBufferParam(name.c_str(), index); break;
            case kResourceRandomWrite: program.AddUAVParam(name.c_str(), index, extra); break;
            case kResourceSampler: program.AddSampler(static_cast<uint32_t>(extra), index); break;
            // An unknown kind is skipped without an error. Its four common fields are already
            // read, so the next resource still starts in the right place.
            default: break;
        }
    }
    return true;
}

// Fills the program in stored order and stops at the first failure, leaving it partly filled for
// the caller to delete. The version constants tested with > name the last version that lacks a
// feature.
bool ReadEntry(EntryReader& reader, SerializedSubProgram& program, uint32_t& codeOffset,
               ShaderLocalKeywordSpace& keywords)
{
    uint32_t version = 0, type = 0, statistic = 0;
    // An entry under 8 bytes is refused before any read, so the reader records nothing missing.
    // The caller tests the size again for this case and reports the version as missing.
    if (reader.GetSize() < 8 || !reader.Word(version, "version"))
        return false;
    FAIL_IF_V(version < kShaderEntryOldestVersion, false,
              "Shader program entry of version %u is older than the oldest readable one (%u)", version,
              static_cast<uint32_t>(kShaderEntryOldestVersion));
    if (!reader.Word(type, "program type"))
        return false;
    program.m_GpuProgramType = static_cast<int8_t>(type);
    // The four statistics words are read only to get past them.
    for (int i = 0; i < 4; ++i)
        if (!reader.Word(statistic, "statistics"))
            return false;
    // Cleared once, before both keyword lists, because global and local keywords are enabled in
    // the same set.
    program.m_KeywordSet.Reset();
    FAIL_IF_V(keywords.globalMap == nullptr, false, "Shader program entry read without a keyword space");
    if (!ReadKeywords(reader, *keywords.globalMap, program.m_KeywordSet, "global keywords"))
        return false;
    if (version > kShaderEntryNoLocalKeywords &&
        !ReadKeywords(reader, keywords.localMap, program.m_KeywordSet, "local keywords"))
        return false;
    if (!reader.Code(program.m_ProgramCode, codeOffset))
        return false;

    uint32_t sourceMap = 0, channels = 0;
    if (!reader.Word(sourceMap, "source map") || !reader.Count(channels, kChannelBytes, "channel count"))
        return false;
    program.m_Channels.m_SourceMap |= sourceMap;
    for (uint32_t i = 0; i < channels; ++i)
    {
        int32_t source = 0, target = 0;
        if (!reader.Int(source, "channel source") || !reader.Int(target, "channel target"))
            return false;
        program.m_Channels.Bind(source, target);
    }
    // Groups are stored before resources, so the order of the two calls matters. Bytes left after
    // the last resource are not looked at.
    return ReadGroups(reader, program, version) && ReadResources(reader, program, version);
}
} // namespace

SerializedSubProgram* CreateSubProgramFromEntry(const uint8_t* begin, const uint8_t* end, uint32_t* codeOffset,
                                                ShaderLocalKeywordSpace& keywords)
{
    FAIL_IF_V(begin == nullptr || end < begin, nullptr, "Shader program entry has no bytes");
    EntryReader reader(begin, end);
    SerializedSubProgram* program = TEVRA_NEW(SerializedSubProgram, kMemShader)();
    uint32_t offset = 0;
    if (!ReadEntry(reader, *program, offset, keywords))
    {
        // A version that is too old or an absent keyword map has its own message and leaves no
        // missing read, so this one is logged only for entries that are too short or cut off. The
        // position is where the failed read stood, which for a text is after its length word.
        if (reader.GetMissing() != nullptr || reader.GetSize() < 8)
            TEVRA_LOG_ERROR("Shader program entry of %zu bytes is damaged: %s does not fit (at byte %zu)",
                            reader.GetSize(), reader.GetMissing() != nullptr ? reader.GetMissing() : "version",
                            reader.GetPosition());
        TEVRA_DELETE(program, kMemShader);
        return nullptr;
    }
    // Written only on success and only if the caller asked for it; after a failure the caller's
    // value is untouched.
    if (codeOffset != nullptr)
        *codeOffset = offset;
    return program;
}

SerializedSubProgram* CreateSubProgramFromEntry(const uint8_t* bytes, size_t size, uint32_t* codeOffset,
                                                ShaderLocalKeywordSpace& keywords)
{
    FAIL_IF_V(bytes == nullptr && size != 0, nullptr, "Shader program entry has no bytes");
    if (bytes == nullptr)
    {
        // Null with size 0 counts as an empty entry, not as a misuse. The address of a static byte
        // gets it past the null test of the other overload, where it fails as too short. The byte
        // itself is never read.
        static const uint8_t kNothing = 0;
        return CreateSubProgramFromEntry(&kNothing, &kNothing, codeOffset, keywords);
    }
    return CreateSubProgramFromEntry(bytes, bytes + size, codeOffset, keywords);
}
