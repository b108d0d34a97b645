/*
 * Ties one native score request to the script record that receives its answer. LoadScores hands
 * the back end this object with the query and keeps the returned pointer, which IsLoading and
 * Dispose pass back. The four private setters forward the answer to the record given at
 * construction. Dispose also runs from the finaliser, so an object that scripts simply drop still
 * gives up its request.
 */
#include "ScriptApi/GameCenterModule/GcLeaderboard.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/GameCenterModule/GameCenterModuleImage.h"

namespace TevraEngine::SocialPlatforms::GameCenter
{
namespace
{
#define LEADERBOARD_SIGNATURE(method) "TevraEngine.SocialPlatforms.GameCenter.GcLeaderboard::" method
// The string and the function pointer type describe the same call and must change together: eight
// parameters in the same order, with System.Int32 as int32_t and references as object pointers.
InternalCall<void* (*)(osk::Object*, osk::String*, int32_t, int32_t, osk::Array*, int32_t, int32_t, osk::Object*)>
    s_LoadScores(LEADERBOARD_SIGNATURE("GcLeaderboard_LoadScores(System.Object,System.String,System.Int32,System.Int32,"
                                       "System.String[],System.Int32,System.Int32,System.Object)"));
InternalCall<InternalBool (*)(void*)> s_Loading(LEADERBOARD_SIGNATURE("GcLeaderboard_Loading(System.IntPtr)"));
InternalCall<void (*)(void*)> s_Dispose(LEADERBOARD_SIGNATURE("GcLeaderboard_Dispose(System.IntPtr)"));
#undef LEADERBOARD_SIGNATURE
} // namespace

void GcLeaderboard::Ctor(LeaderboardRecord* record)
{
    m_NativeLeaderboard = 0;
    m_GenericLeaderboard = record;
}

GcLeaderboard* GcLeaderboard::New(LeaderboardRecord* record)
{
    auto* leaderboard = static_cast<GcLeaderboard*>(osk::AllocateObject(GetClass()));
    leaderboard->Ctor(record);
    return leaderboard;
}

// Compares references, not IDs: two records for the same leaderboard do not match.
bool GcLeaderboard::IsFor(LeaderboardRecord* record)
{
    return m_GenericLeaderboard == record;
}

void GcLeaderboard::LoadScores(osk::String* identifier, int32_t from, int32_t count, osk::Array* playerIDs,
                               int32_t playerScope, int32_t timeScope, osk::Object* callback)
{
    // The object itself goes first, so the back end knows whom to answer. The pointer is stored
    // only once the call has returned.
    m_NativeLeaderboard = reinterpret_cast<intptr_t>(
        s_LoadScores.Resolve()(this, identifier, from, count, playerIDs, playerScope, timeScope, callback));
}

bool GcLeaderboard::IsLoading()
{
    return s_Loading.Resolve()(reinterpret_cast<void*>(m_NativeLeaderboard)) != 0;
}

void GcLeaderboard::Dispose()
{
    s_Dispose.Resolve()(reinterpret_cast<void*>(m_NativeLeaderboard));
    // Zeroing keeps a second Dispose, or the finaliser after an explicit one, from handing the
    // same request to native code twice; they pass null instead.
    m_NativeLeaderboard = 0;
}

void GcLeaderboard::Finalize(osk::Object* self)
{
    // An exception has nowhere to go on the finaliser thread.
    try
    {
        static_cast<GcLeaderboard*>(self)->Dispose();
    }
    catch (const osk::ScriptException&)
    {
    }
}

void GcLeaderboard::SetScores(osk::Array* data)
{
    // Checked first, so without a record the array is not even converted.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetScores(GcScoreData::ToScoreRecords(data));
}

void GcLeaderboard::SetLocalScore(GcScoreData data)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalPlayerScore(data.ToScoreRecord());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(osk::String* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

OSK_DEFINE_CLASS(GcLeaderboard, kGameCenterModuleImageName, kGameCenterNamespace)
{
    using osk::kPrivate;
    d.Finalizer(&GcLeaderboard::Finalize);
    // An address from this run means nothing in another, so the field is kept out of
    // serialisation.
    OSK_FIELD(m_NativeLeaderboard, kPrivate, osk::TypeIs(osk::IntPtrClass), osk::kNotSerialized);
    OSK_FIELD(m_GenericLeaderboard, kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, "board");
    OSK_METHOD(IsFor, "board");
    OSK_METHOD(LoadScores, "leaderboardID", "from", "count", "userIDs", "playerScope", "timeScope", "callback");
    OSK_METHOD(IsLoading);
    OSK_METHOD(Dispose);
    // Private to scripts yet registered, because the back end looks these four up by name; a
    // rename must be matched there.
    OSK_METHOD(SetScores, "data", kPrivate);
    OSK_METHOD(SetLocalScore, "score", kPrivate);
    OSK_METHOD(SetMaxRange, "maxRange", kPrivate);
    OSK_METHOD(SetTitle, "title", kPrivate);
}
} // namespace TevraEngine::SocialPlatforms::GameCenter
