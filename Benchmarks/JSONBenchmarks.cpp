// A record of 200 members (120 integers, 50 floats, 30 strings) read from JSON text and written
// to JSON text through the engine's JSON reader and writer, against bare rapidjson doing the same
// work: parsing the text into a document and taking every member by name, or building the
// document and writing it out. Items per second count records.
//
// Then a document of about 1 MB, shaped like what the engine's JSON users transfer (a catalogue
// of items: each a record of scalars and strings with a nested position and stats record and
// arrays of numbers and strings), read into the same C++ objects and written from them by both
// sides. Before timing, the two sides' results are compared (the objects read, the text written)
// and a difference stops the benchmark. "vs_rapidjson" is the engine's time over the peer's,
// measured in the same run.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Platform/Foundation/RapidJson.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"

namespace
{
// The three counts also fix which names belong to which type: integers use m_Member000 to
// m_Member119, floats 120 to 169 and strings 170 to 199. Code that walks MemberNames has to take
// the groups in this order.
constexpr int kIntMembers = 120;
constexpr int kFloatMembers = 50;
constexpr int kStringMembers = 30;
constexpr int kMembers = kIntMembers + kFloatMembers + kStringMembers;

const std::vector<std::string>& MemberNames()
{
    // Built once and kept for the life of the program, so formatting the names stays out of the
    // loops and the c_str() pointers handed out remain valid.
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> result;
        for (int i = 0; i < kMembers; ++i)
        {
            char name[24];
            snprintf(name, sizeof(name), "m_Member%03d", i);
            result.push_back(name);
        }
        return result;
    }();
    return names;
}

// The small record, used by both sides. The constructor gives it fixed values, so the text made
// from it and the work per iteration do not vary between runs.
struct BenchRecord
{
    int32_t ints[kIntMembers];
    float floats[kFloatMembers];
    core::string strings[kStringMembers];

    BenchRecord()
    {
        for (int i = 0; i < kIntMembers; ++i)
            ints[i] = i * 7919 - 400000;
        for (int i = 0; i < kFloatMembers; ++i)
            floats[i] = static_cast<float>(i) * 0.37f + 0.1f;
        for (int i = 0; i < kStringMembers; ++i)
            strings[i] = ("value text number " + std::to_string(i)).c_str();
    }

    // One function serves both directions: with a JSONRead it fills the fields, with a JSONWrite
    // it emits them.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const std::vector<std::string>& names = MemberNames();
        // Runs on across the three loops, so the first float takes names[120] and the first string
        // names[170]. The hand-written rapidjson loops count in the same way and must change
        // together with this.
        int n = 0;
        for (int i = 0; i < kIntMembers; ++i)
            transfer.Transfer(ints[i], names[n++].c_str());
        for (int i = 0; i < kFloatMembers; ++i)
            transfer.Transfer(floats[i], names[n++].c_str());
        for (int i = 0; i < kStringMembers; ++i)
            transfer.Transfer(strings[i], names[n++].c_str());
    }
};

// The input of both read benchmarks. It is produced once by the engine's writer, so the two
// parsers work on identical bytes.
const core::string& RecordText()
{
    static const core::string text = []
    {
        BenchRecord record;
        JSONWrite writer;
        record.Transfer(writer);
        core::string out;
        writer.OutputToString(out);
        return out;
    }();
    return text;
}

void JSONModuleRead(benchmark::State& state)
{
    const core::string& text = RecordText();
    BenchRecord record;
    for (auto _ : state)
    {
        // The reader is built from the text inside the loop, so taking in the document is timed
        // together with picking out the members.
        JSONRead reader(text.c_str());
        record.Transfer(reader);
        benchmark::DoNotOptimize(record.ints[kIntMembers - 1]);
    }
    state.SetItemsProcessed(state.iterations());
}

void RapidJSONRead(benchmark::State& state)
{
    const core::string& text = RecordText();
    const std::vector<std::string>& names = MemberNames();
    BenchRecord record;
    for (auto _ : state)
    {
        rapidjson::Document document;
        // The flag accepts NaN and Inf literals, which strict JSON forbids. It is the counterpart
        // of kWriteNanAndInfFlag in the write benchmark.
        document.Parse<rapidjson::kParseNanAndInfFlag>(text.c_str());
        const rapidjson::Document& parsed = document;
        int n = 0;
        for (int i = 0; i < kIntMembers; ++i)
        {
            // FindMember searches linearly by default, so looking up 200 members stored in the
            // order asked for takes 1 + 2 + ... + 200 = 20100 name comparisons. That search is
            // part of the peer's measured time.
            auto it = parsed.FindMember(names[n++].c_str());
            // The type is tested before GetInt, which asserts on a mismatch. An absent or
            // differently typed member leaves the old value in the record.
            if (it != parsed.MemberEnd() && it->value.IsInt())
                record.ints[i] = it->value.GetInt();
        }
        for (int i = 0; i < kFloatMembers; ++i)
        {
            auto it = parsed.FindMember(names[n++].c_str());
            // IsNumber also accepts a number written without a fraction, such as 3, which
            // GetDouble converts.
            if (it != parsed.MemberEnd() && it->value.IsNumber())
                record.floats[i] = static_cast<float>(it->value.GetDouble());
        }
        for (int i = 0; i < kStringMembers; ++i)
        {
            auto it = parsed.FindMember(names[n++].c_str());
            if (it != parsed.MemberEnd() && it->value.IsString())
                record.strings[i].assign(it->value.GetString(), it->value.GetStringLength());
        }
        benchmark::DoNotOptimize(record.ints[kIntMembers - 1]);
    }
    state.SetItemsProcessed(state.iterations());
}

void JSONModuleWrite(benchmark::State& state)
{
    BenchRecord record;
    // Declared outside the loop, so the same string object receives the text of each pass.
    core::string out;
    for (auto _ : state)
    {
        JSONWrite writer;
        record.Transfer(writer);
        writer.OutputToString(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void RapidJSONWrite(benchmark::State& state)
{
    BenchRecord record;
    const std::vector<std::string>& names = MemberNames();
    core::string out;
    for (auto _ : state)
    {
        rapidjson::Document document(rapidjson::kObjectType);
        rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
        int n = 0;
        // Passing the allocator makes rapidjson copy the name into the document's memory. The peer
        // thereby pays for building a complete document before a single character is written.
        for (int i = 0; i < kIntMembers; ++i)
            document.AddMember(rapidjson::Value(names[n++].c_str(), allocator), rapidjson::Value(record.ints[i]), allocator);
        // Widening to double is exact, but the writer then prints enough digits for the double:
        // 0.1f comes out as 0.10000000149011612 rather than 0.1.
        for (int i = 0; i < kFloatMembers; ++i)
            document.AddMember(rapidjson::Value(names[n++].c_str(), allocator),
                               rapidjson::Value(static_cast<double>(record.floats[i])), allocator);
        for (int i = 0; i < kStringMembers; ++i)
            document.AddMember(rapidjson::Value(names[n++].c_str(), allocator),
                               rapidjson::Value(record.strings[i].c_str(), allocator), allocator);
        rapidjson::StringBuffer buffer;
        // Without kWriteNanAndInfFlag the writer refuses NaN and infinity, and Accept would stop
        // there with the text incomplete.
        rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                          rapidjson::kWriteNanAndInfFlag>
            writer(buffer);
        document.Accept(writer);
        out.assign(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The large document: a catalogue of items.
constexpr int kCatalogueItems = 2200;
// These lengths are the same for each item: 8 + 6 + 3 = 17 array elements, or 37400 over the 2200
// items. Changing them changes the size of the document and therefore the reported times.
constexpr int kItemLevels = 8;
constexpr int kItemCurve = 6;
constexpr int kItemTags = 3;

// The nested position record. Its member names and their order are repeated by hand in
// PeerReadCatalogue and PeerWriteCatalogue.
struct CataloguePosition
{
    float x = 0, y = 0, z = 0;

    // Compares the floats exactly, without a tolerance, so a value that loses its last bit on the
    // way through the text counts as a difference.
    bool operator==(const CataloguePosition&) const = default;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct CatalogueStats
{
    int32_t health = 0;
    float speed = 0;
    core::string kind;

    bool operator==(const CatalogueStats&) const = default;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(health, "m_Health");
        transfer.Transfer(speed, "m_Speed");
        transfer.Transfer(kind, "m_Kind");
    }
};

// One entry of the catalogue, mixing scalars, strings, two nested records and three arrays. A
// field added here needs a line in Transfer, in both peer functions and in SampleCatalogue; if one
// side lacks it, the comparison before timing can fail.
struct CatalogueItem
{
    int32_t id = 0;
    core::string name;
    float mass = 0;
    bool enabled = false;
    uint32_t cost = 0;
    CataloguePosition position;
    CatalogueStats stats;
    std::vector<int32_t> levels;
    std::vector<float> curve;
    std::vector<core::string> tags;

    // Memberwise, and the vectors compare their length and then their elements, so a single
    // differing tag makes two whole catalogues unequal.
    bool operator==(const CatalogueItem&) const = default;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_Id");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(cost, "m_Cost");
        transfer.Transfer(position, "m_Position");
        transfer.Transfer(stats, "m_Stats");
        transfer.Transfer(levels, "m_Levels");
        transfer.Transfer(curve, "m_Curve");
        transfer.Transfer(tags, "m_Tags");
    }
};

struct Catalogue
{
    core::string title;
    int32_t revision = 0;
    std::vector<CatalogueItem> items;

    bool operator==(const Catalogue&) const = default;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(title, "m_Title");
        transfer.Transfer(revision, "m_Revision");
        transfer.Transfer(items, "m_Items");
    }
};

// The reference data. The values are computed from the index alone, so the document is the same in
// each run, and CatalogueSidesAgree compares what both sides read with this object.
const Catalogue& SampleCatalogue()
{
    static const Catalogue catalogue = []
    {
        static const char* const kKinds[] = {"legs", "torso", "weapon", "shield", "sensor"};
        Catalogue result;
        result.title = "Item catalogue";
        result.revision = 42;
        result.items.resize(kCatalogueItems);
        for (int i = 0; i < kCatalogueItems; ++i)
        {
            CatalogueItem& item = result.items[i];
            item.id = 100000 + i * 37;
            item.name = ("Item " + std::to_string(i) + " mark " + std::to_string(i % 7)).c_str();
            item.mass = 12.5f + static_cast<float>(i) * 0.37f;
            // False for items 0, 3, 6 and so on, so both boolean literals occur in the text.
            item.enabled = (i % 3) != 0;
            // The product reaches 2199 * 7919 = 17413881, well inside int, and the remainder keeps
            // the cost between 250 and 100249.
            item.cost = static_cast<uint32_t>(250 + (i * 7919) % 100000);
            item.position = CataloguePosition{static_cast<float>(i) * 0.25f, 1.5f - static_cast<float>(i % 11) * 0.1f,
                                              static_cast<float>(i % 97) * 3.75f};
            item.stats.health = 500 + i % 1500;
            item.stats.speed = 0.1f + static_cast<float>(i % 50) * 0.3f;
            item.stats.kind = kKinds[i % 5];
            for (int k = 0; k < kItemLevels; ++k)
                item.levels.push_back((i + 1) * (k + 3) % 10007 - 5000);
            for (int k = 0; k < kItemCurve; ++k)
                item.curve.push_back(static_cast<float>(k) * 0.2f + static_cast<float>(i % 13) * 0.01f);
            for (int k = 0; k < kItemTags; ++k)
                item.tags.push_back(("tag-" + std::to_string((i + k) % 40) + (k == 0 ? " \"quoted\"" : "")).c_str());
        }
        return result;
    }();
    return catalogue;
}

const core::string& CatalogueText()
{
    static const core::string text = []
    {
        // A copy, because Transfer is not const even when it only writes, and the sample is shared
        // as const.
        Catalogue catalogue = SampleCatalogue();
        JSONWrite writer;
        catalogue.Transfer(writer);
        core::string out;
        writer.OutputToString(out);
        return out;
    }();
    return text;
}

// Bare rapidjson: the named member of an object, or null.
const rapidjson::Value* PeerMember(const rapidjson::Value& object, const char* name)
{
    auto it = object.FindMember(name);
    return it != object.MemberEnd() ? &it->value : nullptr;
}

// Leaves out untouched when the member is missing or is not a 32-bit signed integer. A value such
// as 3000000000 or 1.0 fails IsInt.
void PeerReadInt(const rapidjson::Value& object, const char* name, int32_t& out)
{
    const rapidjson::Value* value = PeerMember(object, name);
    if (value != nullptr && value->IsInt())
        out = value->GetInt();
}

// Separate from PeerReadInt for the upper half of the range: 3000000000 passes IsUint but not
// IsInt, while a negative number is refused here.
void PeerReadUint(const rapidjson::Value& object, const char* name, uint32_t& out)
{
    const rapidjson::Value* value = PeerMember(object, name);
    if (value != nullptr && value->IsUint())
        out = value->GetUint();
}

void PeerReadFloat(const rapidjson::Value& object, const char* name, float& out)
{
    const rapidjson::Value* value = PeerMember(object, name);
    if (value != nullptr && value->IsNumber())
        out = static_cast<float>(value->GetDouble());
}

void PeerReadString(const rapidjson::Value& object, const char* name, core::string& out)
{
    const rapidjson::Value* value = PeerMember(object, name);
    // The explicit length copies the characters out of the document and keeps embedded null
    // characters.
    if (value != nullptr && value->IsString())
        out.assign(value->GetString(), value->GetStringLength());
}

// Fills the catalogue from a parsed document by looking up each member by name. Scalars that are
// absent keep what the object held before, so a reused catalogue retains its earlier values for
// them.
void PeerReadCatalogue(const rapidjson::Document& document, Catalogue& catalogue)
{
    PeerReadString(document, "m_Title", catalogue.title);
    PeerReadInt(document, "m_Revision", catalogue.revision);
    const rapidjson::Value* items = PeerMember(document, "m_Items");
    // Title and revision have already been stored at this point; without an items array the
    // existing items are left as they are.
    if (items == nullptr || !items->IsArray())
        return;
    // On a repeated read the size is already right, so the resize does nothing and the items are
    // overwritten in place, along with the vectors inside them.
    catalogue.items.resize(items->Size());
    for (rapidjson::SizeType i = 0; i < items->Size(); ++i)
    {
        const rapidjson::Value& node = (*items)[i];
        CatalogueItem& item = catalogue.items[i];
        PeerReadInt(node, "m_Id", item.id);
        PeerReadString(node, "m_Name", item.name);
        PeerReadFloat(node, "m_Mass", item.mass);
        if (const rapidjson::Value* value = PeerMember(node, "m_Enabled"); value != nullptr && value->IsBool())
            item.enabled = value->GetBool();
        PeerReadUint(node, "m_Cost", item.cost);
        // The object test comes first because the readers below call FindMember on this value.
        if (const rapidjson::Value* position = PeerMember(node, "m_Position"); position != nullptr && position->IsObject())
        {
            PeerReadFloat(*position, "x", item.position.x);
            PeerReadFloat(*position, "y", item.position.y);
            PeerReadFloat(*position, "z", item.position.z);
        }
        if (const rapidjson::Value* stats = PeerMember(node, "m_Stats"); stats != nullptr && stats->IsObject())
        {
            PeerReadInt(*stats, "m_Health", item.stats.health);
            PeerReadFloat(*stats, "m_Speed", item.stats.speed);
            PeerReadString(*stats, "m_Kind", item.stats.kind);
        }
        if (const rapidjson::Value* levels = PeerMember(node, "m_Levels"); levels != nullptr && levels->IsArray())
        {
            item.levels.resize(levels->Size());
            // An element of the wrong type becomes 0 instead of being dropped, so positions are
            // kept: [1, "a", 3] is read as 1, 0, 3.
            for (rapidjson::SizeType k = 0; k < levels->Size(); ++k)
                item.levels[k] = (*levels)[k].IsInt() ? (*levels)[k].GetInt() : 0;
        }
        if (const rapidjson::Value* curve = PeerMember(node, "m_Curve"); curve != nullptr && curve->IsArray())
        {
            item.curve.resize(curve->Size());
            for (rapidjson::SizeType k = 0; k < curve->Size(); ++k)
                item.curve[k] = (*curve)[k].IsNumber() ? static_cast<float>((*curve)[k].GetDouble()) : 0.0f;
        }
        if (const rapidjson::Value* tags = PeerMember(node, "m_Tags"); tags != nullptr && tags->IsArray())
        {
            item.tags.resize(tags->Size());
            for (rapidjson::SizeType k = 0; k < tags->Size(); ++k)
                if ((*tags)[k].IsString())
                    item.tags[k].assign((*tags)[k].GetString(), (*tags)[k].GetStringLength());
        }
    }
}

// Copies the name into the document's memory, so the tree does not refer to the caller's string.
rapidjson::Value PeerName(const char* name, rapidjson::Document::AllocatorType& allocator)
{
    return rapidjson::Value(name, allocator);
}

// Builds the whole document and then serialises it. rapidjson keeps members in insertion order,
// and CatalogueSidesAgree compares the texts exactly, so the AddMember calls have to follow the
// order of the Transfer methods.
void PeerWriteCatalogue(const Catalogue& catalogue, core::string& out)
{
    rapidjson::Document document(rapidjson::kObjectType);
    rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
    document.AddMember(PeerName("m_Title", allocator), rapidjson::Value(catalogue.title.c_str(), allocator), allocator);
    document.AddMember(PeerName("m_Revision", allocator), rapidjson::Value(catalogue.revision), allocator);
    rapidjson::Value items(rapidjson::kArrayType);
    for (const CatalogueItem& item : catalogue.items)
    {
        rapidjson::Value node(rapidjson::kObjectType);
        node.AddMember(PeerName("m_Id", allocator), rapidjson::Value(item.id), allocator);
        node.AddMember(PeerName("m_Name", allocator), rapidjson::Value(item.name.c_str(), allocator), allocator);
        node.AddMember(PeerName("m_Mass", allocator), rapidjson::Value(static_cast<double>(item.mass)), allocator);
        node.AddMember(PeerName("m_Enabled", allocator), rapidjson::Value(item.enabled), allocator);
        node.AddMember(PeerName("m_Cost", allocator), rapidjson::Value(item.cost), allocator);
        rapidjson::Value position(rapidjson::kObjectType);
        position.AddMember(PeerName("x", allocator), rapidjson::Value(static_cast<double>(item.position.x)), allocator);
        position.AddMember(PeerName("y", allocator), rapidjson::Value(static_cast<double>(item.position.y)), allocator);
        position.AddMember(PeerName("z", allocator), rapidjson::Value(static_cast<double>(item.position.z)), allocator);
        // AddMember moves its value: afterwards position is null and its members belong to node. A
        // nested value must therefore be complete before it is added; the same goes for the arrays
        // and for node itself.
        node.AddMember(PeerName("m_Position", allocator), position, allocator);
        rapidjson::Value stats(rapidjson::kObjectType);
        stats.AddMember(PeerName("m_Health", allocator), rapidjson::Value(item.stats.health), allocator);
        stats.AddMember(PeerName("m_Speed", allocator), rapidjson::Value(static_cast<double>(item.stats.speed)), allocator);
        stats.AddMember(PeerName("m_Kind", allocator), rapidjson::Value(item.stats.kind.c_str(), allocator), allocator);
        node.AddMember(PeerName("m_Stats", allocator), stats, allocator);
        rapidjson::Value levels(rapidjson::kArrayType);
        for (int32_t level : item.levels)
            levels.PushBack(rapidjson::Value(level), allocator);
        node.AddMember(PeerName("m_Levels", allocator), levels, allocator);
        rapidjson::Value curve(rapidjson::kArrayType);
        // Each point is widened exactly as the scalar floats are, so the digits in the text are
        // those of the double. The engine's writer has to print the same digits for the texts to
        // match.
        for (float point : item.curve)
            curve.PushBack(rapidjson::Value(static_cast<double>(point)), allocator);
        node.AddMember(PeerName("m_Curve", allocator), curve, allocator);
        rapidjson::Value tags(rapidjson::kArrayType);
        for (const core::string& tag : item.tags)
            tags.PushBack(rapidjson::Value(tag.c_str(), allocator), allocator);
        node.AddMember(PeerName("m_Tags", allocator), tags, allocator);
        items.PushBack(node, allocator);
    }
    document.AddMember(PeerName("m_Items", allocator), items, allocator);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteNanAndInfFlag>
        writer(buffer);
    document.Accept(writer);
    // The buffer is local, so the text is copied out before it goes. That copy, and freeing the
    // document, count towards the peer's time.
    out.assign(buffer.GetString(), buffer.GetSize());
}

void EngineReadCatalogue(const core::string& text, Catalogue& catalogue)
{
    JSONRead reader(text.c_str());
    catalogue.Transfer(reader);
}

// The counterpart of EngineReadCatalogue. The document is local and is destroyed on return, which
// works because PeerReadCatalogue copies the strings out of it.
void PeerReadCatalogueText(const core::string& text, Catalogue& catalogue)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNanAndInfFlag>(text.c_str());
    PeerReadCatalogue(document, catalogue);
}

// Takes the catalogue by non-const reference because Transfer is shared with reading and cannot be
// const.
void EngineWriteCatalogue(Catalogue& catalogue, core::string& out)
{
    JSONWrite writer;
    catalogue.Transfer(writer);
    writer.OutputToString(out);
}

// Both sides read the text into what it was written from, and write the same text from it.
bool CatalogueSidesAgree(benchmark::State& state)
{
    const core::string& text = CatalogueText();
    // Both start out empty, so equality with the sample shows that the values came from the text
    // and not from earlier contents.
    Catalogue engine, peer;
    EngineReadCatalogue(text, engine);
    PeerReadCatalogueText(text, peer);
    if (!(engine == SampleCatalogue()) || !(peer == SampleCatalogue()))
    {
        state.SkipWithError("the catalogue read back differs from the one written");
        return false;
    }
    core::string engineText, peerText;
    // Written from the objects just read, so this also checks the full round trip: text to object
    // and back has to reproduce the original text.
    EngineWriteCatalogue(engine, engineText);
    PeerWriteCatalogue(peer, peerText);
    if (engineText != peerText || engineText != text)
    {
        state.SkipWithError("the engine's and rapidjson's texts differ");
        return false;
    }
    return true;
}

// Times the engine's and the peer's passes alternately within each iteration, so that both see
// the same machine load; the reported time is the engine's pass, and "vs_rapidjson" the ratio
// of the two sums.
template <class EngineFunction, class PeerFunction>
void RunCataloguePair(benchmark::State& state, EngineFunction engine, PeerFunction peer)
{
    // Returning before the loop means that neither pass is timed after a mismatch. The check also
    // runs each side once, ahead of the first measurement.
    if (!CatalogueSidesAgree(state))
        return;
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0, peerSeconds = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        engine();
        // One reading ends the engine's pass and starts the peer's, so no time falls between the
        // two.
        const Clock::time_point middle = Clock::now();
        peer();
        const Clock::time_point end = Clock::now();
        const double engineTime = std::chrono::duration<double>(middle - start).count();
        engineSeconds += engineTime;
        peerSeconds += std::chrono::duration<double>(end - middle).count();
        // Only the engine's time is handed over, so the library chooses the iteration count from
        // it; the real running time also includes the peer's passes. The benchmark must be
        // registered with UseManualTime for this value to be used.
        state.SetIterationTime(engineTime);
    }
    // Below 1 the engine is faster: 3 ms against 4 ms gives 0.75. If the peer's sum is 0, the
    // counter is 0 instead of the result of a division by zero.
    state.counters["vs_rapidjson"] = peerSeconds > 0 ? engineSeconds / peerSeconds : 0.0;
    // The peer's mean time per iteration, converted from seconds to milliseconds.
    state.counters["peer_ms"] = benchmark::Counter(peerSeconds * 1e3 / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(CatalogueText().size()));
}

void JSONModuleReadLargeDocument(benchmark::State& state)
{
    const core::string& text = CatalogueText();
    // Kept outside the two lambdas and captured by reference, so the passes after the first read
    // into objects that already have their full size.
    Catalogue engine, peer;
    RunCataloguePair(
        state,
        [&]
        {
            EngineReadCatalogue(text, engine);
            benchmark::DoNotOptimize(engine.items.data());
        },
        [&]
        {
            PeerReadCatalogueText(text, peer);
            benchmark::DoNotOptimize(peer.items.data());
        });
}

void JSONModuleWriteLargeDocument(benchmark::State& state)
{
    // A modifiable copy of the sample, and the single source for both writers, so the two passes
    // put the same data into text.
    Catalogue catalogue = SampleCatalogue();
    core::string engineText, peerText;
    RunCataloguePair(
        state,
        [&]
        {
            EngineWriteCatalogue(catalogue, engineText);
            benchmark::DoNotOptimize(engineText.data());
        },
        [&]
        {
            PeerWriteCatalogue(catalogue, peerText);
            benchmark::DoNotOptimize(peerText.data());
        });
}
} // namespace

// The first four run one side each and are compared through their items per second. The two
// large-document benchmarks measure both sides in one run.
BENCHMARK(JSONModuleRead);
BENCHMARK(RapidJSONRead);
BENCHMARK(JSONModuleWrite);
BENCHMARK(RapidJSONWrite);
// UseManualTime makes the library report the time given to SetIterationTime; otherwise the peer's
// pass would be counted in the result as well.
BENCHMARK(JSONModuleReadLargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(JSONModuleWriteLargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
