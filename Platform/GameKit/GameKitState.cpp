/*
 * Holds the one shared state behind the Game Center classes: the settings, the held answers, the
 * photos, the presented screens and the record. Public functions change or read it under one
 * mutex. Requests pass their work to detail::Answer, which runs it at once or queues it for
 * DeliverHeldAnswers, and start that work by asking RequestRefused. The record is read from its
 * file on first use, and UpdateRecord replaces it in memory only after the new text has been
 * written.
 */
#include "Platform/GameKit/GameKitState.h"
#include <map>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/Logging/LogAssert.h"

namespace gamekit
{
namespace
{
struct State
{
    // Recursive, so that a change callback, which UpdateRecord runs under the lock, may call the
    // locking functions here.
    std::recursive_mutex mutex;
    bool available = true;
    PlayerSettings player;
    // Kept apart from the player's state: a SignsIn player is not authenticated until the sign-in
    // answer has run.
    bool authenticated = false;
    bool fail = false;
    bool hold = false;
    // Answers waiting for delivery, oldest first.
    std::deque<std::function<void()>> held;
    std::string recordPath;
    bool recordLoaded = false;
    // Set when a file exists but cannot be used. It blocks UpdateRecord, which would otherwise
    // replace that file.
    bool recordRefused = false;
    GameKitRecord record;
    // A fixed time for tests; negative means the system clock.
    int64_t now = -1;
    std::vector<PresentedView> views;
    std::map<std::string, std::vector<uint8_t>> photos;
};

State& Get()
{
    // Built on first use, and the language makes that safe when several threads arrive together.
    static State s_State;
    return s_State;
}

std::string DefaultRecordPath()
{
    // With no library directory the path is empty: loading then gives an empty record and updates
    // fail.
    const char* library = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    return library != nullptr ? std::string(library) + "/GameKit/GameCenterRecord.txt" : std::string();
}

// A record holds a line per player, achievement and leaderboard score: a file past this size is
// not one, and is refused before it is read whole into memory.
constexpr off_t kMaxRecordBytes = off_t(16) << 20;

// Reads the record file on first use; a missing file is an empty record.
void LoadRecordLocked(State& state)
{
    if (state.recordLoaded)
        return;
    // Set before reading, so a missing or refused file is not tried again until SetRecordPath or
    // ResetStandIn clears it.
    state.recordLoaded = true;
    state.recordRefused = false;
    state.record = GameKitRecord();
    const std::string path = state.recordPath.empty() ? DefaultRecordPath() : state.recordPath;
    struct stat info;
    // With no file the record is empty but not refused, so the first update can create it.
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return;
    std::string error;
    if (!S_ISREG(info.st_mode))
        error = "not a regular file"; // a pipe or device would block or never end
    else if (info.st_size > kMaxRecordBytes)
        error = "larger than " + std::to_string(kMaxRecordBytes) + " bytes";
    else
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        if (file.is_open())
            text << file.rdbuf();
        if (!file.is_open() || (!file.good() && !file.eof()))
            error = "cannot be read";
        else if (state.record.Parse(text.str(), error))
            return;
    }
    // The record is empty on every path that gets here: it was reset above, and a failed Parse
    // clears it.
    TEVRA_LOG_ERROR("Game Center record %s is refused (%s); it is left as it is and nothing is recorded this run",
                    path.c_str(), error.c_str());
    state.recordRefused = true;
}
} // namespace

void ResetStandIn()
{
    State& state = Get();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.available = true;
    state.player = PlayerSettings();
    state.authenticated = false;
    state.fail = false;
    state.hold = false;
    // Held answers are dropped without being called, so their handlers never hear back.
    state.held.clear();
    state.recordPath.clear();
    state.recordLoaded = false;
    state.recordRefused = false;
    state.record = GameKitRecord();
    state.now = -1;
    state.views.clear();
    state.photos.clear();
}

void SetPlayerPhoto(const std::string& playerID, std::vector<uint8_t> png)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    // Empty bytes remove the photo, so a stored photo is never empty. LoadPhoto relies on this to
    // tell success from failure.
    if (png.empty())
        Get().photos.erase(playerID);
    else
        Get().photos[playerID] = std::move(png);
}

void SetFrameworkAvailable(bool available)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    Get().available = available;
}

bool IsFrameworkAvailable()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    return Get().available;
}

void SetPlayer(const PlayerSettings& settings)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    Get().player = settings;
    // Only SignedIn authenticates at once. Any other state also signs out a player who was
    // authenticated.
    Get().authenticated = settings.state == PlayerState::SignedIn;
}

PlayerSettings GetPlayer()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    return Get().player;
}

bool ApplyShellOption(const std::string& value)
{
    // Starts from the current settings, so an option changes the state but keeps the identifier
    // and alias. An unknown word returns false before anything has changed.
    PlayerSettings settings = GetPlayer();
    if (value == "absent")
    {
        SetFrameworkAvailable(false);
        return true;
    }
    if (value == "signed-in")
        settings.state = PlayerState::SignedIn;
    else if (value == "signs-in")
        settings.state = PlayerState::SignsIn;
    else if (value == "signed-out")
        settings.state = PlayerState::SignedOut;
    else
        return false;
    SetFrameworkAvailable(true);
    SetPlayer(settings);
    return true;
}

void SetFailAnswers(bool fail)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    Get().fail = fail;
}

// Affects later requests only. Turning it off does not deliver answers already queued; they wait
// for DeliverHeldAnswers.
void SetHoldAnswers(bool hold)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    Get().hold = hold;
}

size_t HeldAnswerCount()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    return Get().held.size();
}

size_t DeliverHeldAnswers(size_t limit)
{
    size_t count = 0;
    // The queue is looked at again on each pass, so an answer queued by a handler during delivery
    // is delivered too if the limit allows. With two held and a limit of 1, one runs and one
    // stays.
    while (count < limit)
    {
        std::function<void()> answer;
        {
            std::lock_guard<std::recursive_mutex> lock(Get().mutex);
            if (Get().held.empty())
                return count;
            answer = std::move(Get().held.front());
            Get().held.pop_front();
        }
        // Outside the lock: an answer may make new requests.
        answer();
        ++count;
    }
    return count;
}

void SetRecordPath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    Get().recordPath = path;
    // The next use reads the file at the new path, and a refusal of the old file no longer counts.
    Get().recordLoaded = false;
}

std::string GetRecordPath()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    return Get().recordPath.empty() ? DefaultRecordPath() : Get().recordPath;
}

// Returns a copy, so callers can go through it without the lock and do not see later updates.
GameKitRecord GetRecord()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    LoadRecordLocked(Get());
    return Get().record;
}

void SetNow(int64_t seconds)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    Get().now = seconds;
}

std::vector<PresentedView> GetPresentedViews()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    return Get().views;
}

namespace detail
{
void Answer(std::function<void()> answer)
{
    {
        // The lock covers only the choice between queueing and running. It is released before the
        // answer runs, so a handler is not called under it.
        std::lock_guard<std::recursive_mutex> lock(Get().mutex);
        if (Get().hold)
        {
            Get().held.push_back(std::move(answer));
            return;
        }
    }
    answer();
}

void LoadPhoto(const std::string& playerID, std::function<void(const std::vector<uint8_t>*, const GKError*)> handler)
{
    Answer(
        [playerID, handler]()
        {
            GKError error;
            // A copy, because the handler runs after the lock is released and the stored photo may
            // change by then. The pointer it receives is valid only during the call.
            std::vector<uint8_t> photo;
            if (!RequestRefused(error))
            {
                std::lock_guard<std::recursive_mutex> lock(Get().mutex);
                const auto found = Get().photos.find(playerID);
                if (found != Get().photos.end())
                    photo = found->second;
                else
                    error = GKError{GKErrorUnknown, "The player has no photo."};
            }
            // An empty photo means that either the refusal or the failed lookup has filled in the
            // error.
            if (handler)
                handler(photo.empty() ? nullptr : &photo, photo.empty() ? &error : nullptr);
        });
}

bool FailAnswers()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    return Get().fail;
}

bool RequestRefused(GKError& error)
{
    // Tested before the sign-in, so a signed-out player also gets the communications error while
    // answers are set to fail.
    if (FailAnswers())
    {
        error = {GKErrorCommunicationsFailure, "The Game Center server could not be reached."};
        return true;
    }
    if (!IsAuthenticated())
    {
        error = {GKErrorNotAuthenticated, "The requesting application is not recognized by Game Center."};
        return true;
    }
    return false;
}

int64_t Now()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    // Zero counts as a fixed time.
    return Get().now >= 0 ? Get().now : static_cast<int64_t>(time(nullptr));
}

bool UpdateRecord(const std::function<void(GameKitRecord&)>& change, GKError& error)
{
    State& state = Get();
    // Held through load, change and write, so two updates cannot start from the same record and
    // lose one another's changes.
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    LoadRecordLocked(state);
    if (state.recordRefused)
    {
        error = {GKErrorUnknown, "The Game Center record cannot be read."};
        return false;
    }
    // The change is made on a copy. If the write fails, the record in memory stays as it was and
    // still matches what was last loaded or saved.
    GameKitRecord changed = state.record;
    change(changed);
    const std::string path = state.recordPath.empty() ? DefaultRecordPath() : state.recordPath;
    if (path.empty() || !foundation::WriteFileAtomically(path, changed.Format()))
    {
        error = {GKErrorUnknown, "The Game Center record cannot be written."};
        return false;
    }
    state.record = std::move(changed);
    return true;
}

void AddPresentedView(const PresentedView& view)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    Get().views.push_back(view);
}

// Changes the flag alone; the state in the player settings stays as it was set.
void SetAuthenticated(bool authenticated)
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    Get().authenticated = authenticated;
}

bool IsAuthenticated()
{
    std::lock_guard<std::recursive_mutex> lock(Get().mutex);
    return Get().authenticated;
}
} // namespace detail
} // namespace gamekit
