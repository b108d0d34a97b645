/*
 * Flattens one compiled sub-program into little-endian 32-bit words and padded byte runs, then
 * joins such runs into a blob part behind a directory. Nothing in the bytes names a field, so the
 * order of the writes is the format, and a reader has to follow it step by step. Variable-length
 * lists carry their count in front. Padding is measured from the start of the output vector, so
 * each field has to leave the size at a multiple of 4 for the next.
 */
#include "DataBuilder/ShaderProgramEntryWriter.h"

namespace
{
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Pad4(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// The count excludes the padding: "abc" takes 8 bytes (count 3, three characters, one zero), and
// an empty text just the 4-byte count.
void PutText(std::vector<uint8_t>& out, const std::string& s)
{
    PutU32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    Pad4(out);
}

void PutParameter(std::vector<uint8_t>& out, const ShaderEntryParameter& p)
{
    PutText(out, p.name);
    PutU32(out, p.dataType);
    PutU32(out, p.rowCount);
    PutU32(out, p.columnCount);
    PutU32(out, p.isMatrix ? 1u : 0u);
    PutU32(out, p.arraySize);
    PutU32(out, p.index);
}
} // namespace

void WriteShaderProgramEntry(const ShaderProgramEntry& entry, std::vector<uint8_t>& out)
{
    Pad4(out);
    PutU32(out, kShaderProgramEntryVersion);
    PutU32(out, entry.programType);
    // A fixed four words, so no count precedes them.
    for (uint32_t s : entry.stats)
        PutU32(out, s);
    PutU32(out, static_cast<uint32_t>(entry.globalKeywords.size()));
    for (const std::string& k : entry.globalKeywords)
        PutText(out, k);
    PutU32(out, static_cast<uint32_t>(entry.localKeywords.size()));
    for (const std::string& k : entry.localKeywords)
        PutText(out, k);
    PutU32(out, static_cast<uint32_t>(entry.code.size()));
    out.insert(out.end(), entry.code.begin(), entry.code.end());
    Pad4(out);
    PutU32(out, entry.sourceMap);
    PutU32(out, static_cast<uint32_t>(entry.channels.size()));
    for (const auto& [source, target] : entry.channels)
    {
        // A negative channel number keeps its two's complement bits: -1 is written as 0xFFFFFFFF.
        PutU32(out, static_cast<uint32_t>(source));
        PutU32(out, static_cast<uint32_t>(target));
    }
    PutU32(out, static_cast<uint32_t>(entry.groups.size()));
    for (const ShaderEntryGroup& g : entry.groups)
    {
        PutText(out, g.name);
        PutU32(out, g.size);
        PutU32(out, static_cast<uint32_t>(g.params.size()));
        for (const ShaderEntryParameter& p : g.params)
            PutParameter(out, p);
        PutU32(out, static_cast<uint32_t>(g.structs.size()));
        for (const ShaderEntryStructure& s : g.structs)
        {
            PutText(out, s.name);
            PutU32(out, s.index);
            PutU32(out, s.arraySize);
            PutU32(out, s.structSize);
            PutU32(out, static_cast<uint32_t>(s.members.size()));
            for (const ShaderEntryParameter& m : s.members)
                PutParameter(out, m);
        }
    }
    PutU32(out, static_cast<uint32_t>(entry.resources.size()));
    for (const ShaderEntryResource& r : entry.resources)
    {
        PutText(out, r.name);
        PutU32(out, r.kind);
        PutU32(out, r.index);
        PutU32(out, r.extra);
        // Records differ in length: five fields for a texture, four for other kinds, so the kind
        // must be read before the record's end is known.
        if (r.kind == kShaderEntryTexture)
            PutU32(out, r.flags);
    }
}

std::vector<uint8_t> BuildShaderBlobPart(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> part;
    PutU32(part, static_cast<uint32_t>(entries.size()));
    // Offsets count from the start of the part, past the count and 8 directory bytes per entry.
    // Entries of 10 and 8 bytes get offsets 20 and 32.
    size_t offset = 4 + 8 * entries.size();
    for (const std::vector<uint8_t>& e : entries)
    {
        PutU32(part, static_cast<uint32_t>(offset));
        PutU32(part, static_cast<uint32_t>(e.size()));
        // Must round exactly as Pad4 does below, or later offsets miss their entries; the stored
        // size stays unrounded.
        offset += (e.size() + 3) / 4 * 4;
    }
    for (const std::vector<uint8_t>& e : entries)
    {
        part.insert(part.end(), e.begin(), e.end());
        Pad4(part);
    }
    return part;
}
