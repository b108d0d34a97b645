// The script side of the player connection, from arbitrary bytes: a message as the connection hands
// it on to the listener it was given at installation, with the scripting runtime up on the engine's
// core module and a script image of this target's own, whose handler is subscribed to one message
// identifier through TevraEngine.Networking.PlayerConnection. The handler must hear exactly the
// messages of its identifier, each once, with their sender and payload (null when empty); any other
// identifier is refused with its error and reaches no handler.
//
// The input: byte 0 bit 0 sends the subscribed identifier (bytes 1 to 16 are ignored then), bit 1
// collects the heap first (the handler and its records are held by script objects alone); bytes 1
// to 16 the identifier otherwise; bytes 17 to 20 the sender's player ID (little-endian); the rest
// the payload. Missing header bytes count as zeros.
//
// With TEVRA_FUZZ_SEED_DIR set, start-up writes four seeds there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "Fuzz/FuzzScriptRuntime.h"
#include "Fuzz/FuzzSetup.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Network/PlayerConnection/PlayerConnection.h"
#include "Runtime/Scripting/PlayerConnectionScripts.h"
#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include "ScriptApi/CoreModule/PlayerConnection.h"

namespace FuzzScripts
{
namespace pc = TevraEngine::Networking::PlayerConnection;

constexpr const char* kImage = "FuzzScripts.dll";
constexpr const char kSubscribedText[] = "0badf00d-1234-4abc-8def-00112233aabb";
constexpr const char kOtherText[] = "fee1dead-0000-4000-8000-0000000000ff";

// What the handler heard since the last run.
struct Heard
{
    int calls = 0;
    int32_t playerId = 0;
    bool nullPayload = false;
    std::vector<uint8_t> payload;
};
Heard s_Heard;

struct MessageSubscriber : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnMessage(pc::PlayerMessageArgs* args);
};

void MessageSubscriber::OnMessage(pc::PlayerMessageArgs* args)
{
    s_Heard.calls += 1;
    s_Heard.playerId = args->playerId;
    osk::Array* data = args->data;
    s_Heard.nullPayload = data == nullptr;
    s_Heard.payload.clear();
    if (data != nullptr)
    {
        const uint8_t* bytes = osk::ArrayElements<uint8_t>(data);
        s_Heard.payload.assign(bytes, bytes + data->length);
    }
}

OSK_DEFINE_CLASS(MessageSubscriber, kImage, "FuzzScripts")
{
    OSK_METHOD(OnMessage, "args");
}
} // namespace FuzzScripts

namespace
{
namespace pc = TevraEngine::Networking::PlayerConnection;

constexpr size_t kIdOffset = 1;
constexpr size_t kPlayerOffset = 17;
constexpr size_t kHeaderSize = 21;

PlayerConnectionMessageId s_Subscribed;

PlayerConnectionMessageId WireIdOf(const char* text)
{
    PlayerConnectionMessageId id;
    ParsePlayerConnectionMessageId(text, strlen(text), id);
    return id;
}

void WriteSeed(const char* folder, const char* name, uint8_t flags, const PlayerConnectionMessageId& id,
               int32_t playerId, const std::string& payload)
{
    std::string bytes(1, static_cast<char>(flags));
    bytes.append(reinterpret_cast<const char*>(id.bytes), sizeof(id.bytes));
    const uint32_t player = static_cast<uint32_t>(playerId);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((player >> shift) & 0xff));
    bytes += payload;
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Start()
{
    if (!FuzzStartEngine())
        return false;
    static char folder[] = "/tmp/PlayerConnectionScriptsFuzzerXXXXXX";
    if (!FuzzStartScriptRuntime(folder, FuzzScripts::kImage))
        return false;
    s_Subscribed = WireIdOf(FuzzScripts::kSubscribedText);
    // The handler as script code subscribes one: a TevraAction<PlayerMessageArgs> on the instance.
    auto* subscriber =
        static_cast<FuzzScripts::MessageSubscriber*>(osk::AllocateObject(FuzzScripts::MessageSubscriber::GetClass()));
    osk::Delegate* handler =
        osk::NewDelegate(TevraEngine::Events::GetListenerActionClass({pc::PlayerMessageArgs::GetClass()}), subscriber,
                         osk::detail::HandlerMethod<&FuzzScripts::MessageSubscriber::OnMessage>());
    pc::PlayerConnection::Register(pc::PlayerConnection::GetInstance(),
                                   osk::ParseGuid(osk::NewString(FuzzScripts::kSubscribedText)), handler);
    if (const char* seeds = getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        const PlayerConnectionMessageId other = WireIdOf(FuzzScripts::kOtherText);
        WriteSeed(seeds, "subscribed", 1, PlayerConnectionMessageId(), 1, "hello");
        WriteSeed(seeds, "subscribed-empty-collected", 3, PlayerConnectionMessageId(), 2, "");
        WriteSeed(seeds, "subscribed-by-bytes", 0, s_Subscribed, -7, std::string("\0\xff\x80z", 4));
        WriteSeed(seeds, "not-subscribed", 0, other, 1, "hello");
    }
    return true;
}
} // namespace

// What start-up makes for the process (the runtime, the instance and its records) is never freed:
// a check at exit would report it as a leak of whichever input ran last. Leaks of single inputs are
// still found, input by input.
extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The collector starts on the main thread before any other thread.
    return osk::StartCollector() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = Start();
    if (!s_Started)
        return 0;
    uint8_t header[kHeaderSize] = {};
    memcpy(header, data, size < kHeaderSize ? size : kHeaderSize);
    PlayerConnectionMessageId id;
    if ((header[0] & 1) != 0)
        id = s_Subscribed;
    else
        memcpy(id.bytes, header + kIdOffset, sizeof(id.bytes));
    uint32_t player = 0;
    for (size_t i = 0; i < 4; ++i)
        player |= static_cast<uint32_t>(header[kPlayerOffset + i]) << (8 * i);
    const int32_t playerId = static_cast<int32_t>(player);
    // The payload in an allocation of exactly its size, so that a read past it is seen.
    const size_t payloadSize = size > kHeaderSize ? size - kHeaderSize : 0;
    std::vector<uint8_t> payload(data + (size > kHeaderSize ? kHeaderSize : size), data + size);

    if ((header[0] & 2) != 0)
        osk::Collect();
    FuzzScripts::s_Heard = FuzzScripts::Heard();
    GetScriptPlayerConnectionListener().OnPlayerMessage(id, payload.empty() ? nullptr : payload.data(), payloadSize,
                                                        playerId);

    const FuzzScripts::Heard& heard = FuzzScripts::s_Heard;
    if (!(id == s_Subscribed))
    {
        if (heard.calls != 0)
            __builtin_trap();
        return 0;
    }
    if (heard.calls != 1 || heard.playerId != playerId || heard.nullPayload != payload.empty() ||
        heard.payload != payload)
        __builtin_trap();
    return 0;
}
