#pragma once
// The Game Center stand-in's own switches, set by tests and by the shell: whether the framework
// is there at all, who the local player is and whether that player is or becomes signed in,
// where the record of achievements and scores is kept, and how requests are answered (at once,
// held until a test lets them go, or all failing as without a network). Requests are answered
// on the thread that asks or, when held, on the thread that delivers them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Platform/GameKit/GKError.h"
#include "Platform/GameKit/GameKitRecord.h"

namespace gamekit
{
enum class PlayerState
{
    SignedOut, // sign-in is refused (as when the player cancels it)
    SignsIn,   // not signed in at start; sign-in succeeds when asked
    SignedIn,  // signed in from the start
};

struct PlayerSettings
{
    PlayerState state = PlayerState::SignedOut;
    std::string alias = "Player";
    std::string playerID = "G:1000000001";
    bool underage = false;
};

// Back to the defaults: framework present, a signed-out player, answers at once and succeeding,
// nothing held, the record at its default path (re-read on next use), the real clock.
void ResetStandIn();

void SetFrameworkAvailable(bool available);
bool IsFrameworkAvailable();

// Takes effect now: the local player's authentication follows the state.
void SetPlayer(const PlayerSettings& settings);
PlayerSettings GetPlayer();
// The shell's option values: "signed-in", "signs-in", "signed-out" or "absent" (no framework).
bool ApplyShellOption(const std::string& value);

// Every request answers with a communications error (sign-in too).
void SetFailAnswers(bool fail);
// Answers wait until DeliverHeldAnswers; they run in the order they were made.
void SetHoldAnswers(bool hold);
size_t HeldAnswerCount();
// Runs the held answers (those added meanwhile too), at most limit of them; returns how many ran.
size_t DeliverHeldAnswers(size_t limit = SIZE_MAX);

// The record file; empty returns to "<Library>/GameKit/GameCenterRecord.txt".
void SetRecordPath(const std::string& path);
std::string GetRecordPath();
// A copy of the record as it stands (read from its file on first use).
GameKitRecord GetRecord();

// Seconds since 1970 stamped on reports; negative returns to the real clock.
void SetNow(int64_t seconds);

struct PresentedView
{
    int viewState = 0; // 0 leaderboards, 1 achievements
    std::string leaderboardIdentifier;
    int leaderboardTimeScope = -1;
};
// The Game Center screens shown so far (the stand-in closes each at once).
std::vector<PresentedView> GetPresentedViews();

// A player's photo as PNG bytes (empty: none, the default); photo loads answer with it, or with
// an error and no image.
void SetPlayerPhoto(const std::string& playerID, std::vector<uint8_t> png);

// For the framework's classes.
namespace detail
{
// Answers a photo load of the player (the photo's PNG bytes, or null with the error).
void LoadPhoto(const std::string& playerID,
               std::function<void(const std::vector<uint8_t>* png, const GKError* error)> handler);
// Runs the answer now, or keeps it when answers are held.
void Answer(std::function<void()> answer);
bool FailAnswers();
// Whether a request of the signed-in player cannot be made now (no network, nobody signed in),
// with the error it answers.
bool RequestRefused(GKError& error);
int64_t Now();
// Changes the record under its lock and writes it through; false with error set when the record
// cannot be written (also when its file was refused on reading).
bool UpdateRecord(const std::function<void(GameKitRecord&)>& change, GKError& error);
void AddPresentedView(const PresentedView& view);
void SetAuthenticated(bool authenticated);
bool IsAuthenticated();
} // namespace detail
} // namespace gamekit
