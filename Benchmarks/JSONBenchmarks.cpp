// A record of 200 members (120 integers, 50 floats, 30 strings) read from JSON text and written
// to JSON text through the engine's JSON reader and writer, against bare rapidjson doing the same
// work: parsing the text into a document and taking every member by name, or building the
// document and writing it out. Items per second count records.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Platform/Foundation/RapidJson.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"

namespace
{
constexpr int kIntMembers = 120;
constexpr int kFloatMembers = 50;
constexpr int kStringMembers = 30;
constexpr int kMembers = kIntMembers + kFloatMembers + kStringMembers;

const std::vector<std::string>& MemberNames()
{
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

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const std::vector<std::string>& names = MemberNames();
        int n = 0;
        for (int i = 0; i < kIntMembers; ++i)
            transfer.Transfer(ints[i], names[n++].c_str());
        for (int i = 0; i < kFloatMembers; ++i)
            transfer.Transfer(floats[i], names[n++].c_str());
        for (int i = 0; i < kStringMembers; ++i)
            transfer.Transfer(strings[i], names[n++].c_str());
    }
};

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
        document.Parse<rapidjson::kParseNanAndInfFlag>(text.c_str());
        const rapidjson::Document& parsed = document;
        int n = 0;
        for (int i = 0; i < kIntMembers; ++i)
        {
            auto it = parsed.FindMember(names[n++].c_str());
            if (it != parsed.MemberEnd() && it->value.IsInt())
                record.ints[i] = it->value.GetInt();
        }
        for (int i = 0; i < kFloatMembers; ++i)
        {
            auto it = parsed.FindMember(names[n++].c_str());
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
        for (int i = 0; i < kIntMembers; ++i)
            document.AddMember(rapidjson::Value(names[n++].c_str(), allocator), rapidjson::Value(record.ints[i]), allocator);
        for (int i = 0; i < kFloatMembers; ++i)
            document.AddMember(rapidjson::Value(names[n++].c_str(), allocator),
                               rapidjson::Value(static_cast<double>(record.floats[i])), allocator);
        for (int i = 0; i < kStringMembers; ++i)
            document.AddMember(rapidjson::Value(names[n++].c_str(), allocator),
                               rapidjson::Value(record.strings[i].c_str(), allocator), allocator);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                          rapidjson::kWriteNanAndInfFlag>
            writer(buffer);
        document.Accept(writer);
        out.assign(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(JSONModuleRead);
BENCHMARK(RapidJSONRead);
BENCHMARK(JSONModuleWrite);
BENCHMARK(RapidJSONWrite);

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
