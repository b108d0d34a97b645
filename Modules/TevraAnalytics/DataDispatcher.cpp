/*
 * Sends archived analytics events to the server in blocks, as a state machine that RunStep
 * advances one step per scheduled job. PrepareAndSend gathers events of one session and group into
 * a body, SendRequest posts it, and OnDownloadFinished publishes the outcome in m_Result and
 * schedules the step that confirms the block or waits to resend it. Containers found on disk come
 * first, then the live ones queued by OnContainerReady. The files of a sent container are deleted
 * only once its last block is done, so an interrupted run leaves them for the next launch.
 * Initialize comes before Start, and CheckWait has to be called repeatedly because it ends the
 * waits.
 */
#include "Modules/TevraAnalytics/DataDispatcher.h"
#include <algorithm>
#include <cstdlib>
#include <thread>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include "Modules/TevraAnalytics/CloudJobScheduler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/SpookyV2.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
using TevraEngine::Analytics::DataDispatcher;

// Reasons for GatherBlock to close a block. Zero is left out because it means keep gathering; the
// loop tests only for a value other than zero.
enum DispatcherStopReason : uint32_t
{
    kDispatcherStopNoEventsAllowed = 3,
    kDispatcherStopSingleEventFormat = 4,
    kDispatcherStopBudget = 5,
    kDispatcherStopNoReader = 6,
    kDispatcherStopSessionChanged = 7,
    kDispatcherStopGroupChanged = 8,
    kDispatcherStopNothingTaken = 9,
};

// The job carries a bare pointer to the dispatcher, so the dispatcher must outlive its queued
// jobs.
void DispatcherRunStepJob(void* userData)
{
    static_cast<DataDispatcher*>(userData)->RunStep();
}

bool DispatcherIsJsonObjectText(const core::string& text)
{
    // Looks only at the two ends and does not parse what lies between. A lone opening brace fails,
    // because its last character is not a closing one.
    return !text.empty() && text.front() == '{' && text.back() == '}';
}

// The leading decimal number of a group header (blanks and one sign allowed); 0 without digits.
int64_t DispatcherLeadingNumber(const core::string& text)
{
    return strtoll(text.c_str(), nullptr, 10);
}

// "scheme://host[:port]" in lower case; empty when the URL has no scheme and host.
core::string DispatcherUrlOrigin(const core::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == core::string::npos || scheme == 0)
        return core::string();
    // The search starts after the three separator characters, otherwise the slashes of the
    // separator itself would end the origin.
    size_t end = url.find_first_of("/?#", scheme + 3);
    if (end == core::string::npos)
        end = url.size();
    core::string origin = url.substr(0, end);
    for (char& c : origin)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return origin;
}

// Zero means that no minimum has been recorded yet, so the first value is always stored and later
// zeros are ignored: 0, then 40, 0 and 25 leaves 25. The load and the store are separate
// operations, so the result is exact only with one writer at a time.
void DispatcherMinUpdate(std::atomic<uint64_t>& minimum, uint64_t value)
{
    const uint64_t current = minimum.load();
    if (current == 0 || (value != 0 && value < current))
        minimum.store(value);
}

void DispatcherMinUpdate(std::atomic<uint32_t>& minimum, uint32_t value)
{
    const uint32_t current = minimum.load();
    if (current == 0 || (value != 0 && value < current))
        minimum.store(value);
}

template <typename T>
void DispatcherMaxUpdate(std::atomic<T>& maximum, T value)
{
    if (value > maximum.load())
        maximum.store(value);
}

template <typename T>
void DispatcherWriteNumber(JSONWrite& writer, const std::atomic<T>& value, const char* name)
{
    // The atomic is loaded once into a plain local, so the writer gets a single value even if a
    // counter changes meanwhile.
    T copy = value.load();
    writer.Transfer(copy, name);
}

template <typename T>
void DispatcherWriteMap(JSONWrite& writer, const std::map<uint32_t, T>& map, const char* name)
{
    writer.BeginObject(name);
    for (const std::pair<const uint32_t, T>& entry : map)
    {
        // The value is copied because the map entry is const here. The numeric key becomes the
        // JSON member name, so response code 200 is written as "200".
        T value = entry.second;
        writer.Transfer(value, FormatString("%u", entry.first).c_str());
    }
    writer.EndObject();
}
} // namespace

namespace TevraEngine::Analytics
{
void DataDispatcher::Statistics::Clear()
{
    // The list holds pointers to 32-bit counters, which is why the 64-bit byte counters are
    // cleared separately below. Each counter is reset on its own, so a concurrent reader may see
    // some old and some cleared values.
    for (std::atomic<uint32_t>* value :
         {&foundPastContainers, &receivedRecentContainers, &dispatchedEvents, &minDispatchedEvents,
          &maxDispatchedEvents, &dispatchedContainers, &dispatchedSessions, &maxRetries, &sessions, &containers,
          &events, &badContainers, &expiredContainers, &badEvents, &droppedBadEvents, &droppedContainers,
          &maxContinuousRequest, &continuousLimitReached, &lastResponse})
        value->store(0);
    dispatchedBytes.store(0);
    minDispatchedBytes.store(0);
    maxDispatchedBytes.store(0);
}

DataDispatcher::DataDispatcher() = default;

DataDispatcher::~DataDispatcher()
{
    // Initialize gave the client a pointer to m_Downloader, so the client is reset here, before
    // any member is destroyed.
    m_Client.Reset();
}

uint64_t DataDispatcher::StartupMs() const
{
    // A clock function stored in m_Clock replaces the runtime's start-up time and must count in
    // milliseconds as well: 1.5 seconds since start-up is 1500.
    uint64_t (*clock)() = m_Clock.load(std::memory_order_acquire);
    return clock != nullptr ? clock() : static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
}

// Does nothing without a scheduler. No step follows another by itself, so whatever makes progress
// possible (a start, a finished download, an expired wait) has to call this.
void DataDispatcher::ScheduleStep()
{
    if (m_Scheduler != nullptr)
        m_Scheduler->ScheduleJob(&DispatcherRunStepJob, this);
}

bool DataDispatcher::Initialize(const core::string& archiveFolder, char* readBuffer, size_t readBufferSize,
                                CloudJobScheduler* scheduler)
{
    // Accepted only in the stopping state and with no earlier initialization still in force, so a
    // second call without a stop in between returns false and changes nothing.
    if (GetState() != kStateStopping || m_Initialized)
        return false;
    m_Stats.Clear();
    {
        Mutex::AutoLock lock(m_ResponseMutex);
        m_Responses.clear();
        m_MinResponseMs.clear();
        m_MaxResponseMs.clear();
    }
    m_Block = Block();
    m_Result.store(kBlockNone);
    m_Wait.store(0);
    m_WaitStart.store(0);
    m_RetryIndex.store(0);
    m_ContinuousCount = 0;
    m_ExpiredSinceLastRequest = 0;
    m_PastNames.clear();
    m_PastCursor = 0;
    m_LiveQueue.clear();
    m_LiveContainerName.clear();
    m_OwnContainer.Reset();
    m_OwnContainer.SetFolder(archiveFolder);
    m_ArchiveFolder = archiveFolder;
    // Only the pointer is kept, and OpenNextContainer loads archived containers through it, so the
    // buffer must stay valid while steps can run.
    m_ReadBuffer = readBuffer;
    m_ReadBufferSize = readBufferSize;
    m_Scheduler = scheduler;
    // In seconds; Stop multiplies it by 1000, so requests and idle periods get 2000 ms during a
    // stop.
    m_AbortLimit = 2;
    m_Phase = 0;
    m_Step.store(kStepIdle);
    m_IdleReported = false;
    m_GiveUpIdle.store(false);
    m_StopAbandoned.store(false);
    m_Reader = nullptr;
    m_Downloader.SetListener(this);
    m_Client.SetDownloader(&m_Downloader);
    m_Initialized = true;
    // Published last, after the members above have their starting values. The dispatcher begins
    // suspended and has no configuration until Start supplies one.
    m_State.store(kStateSuspended, std::memory_order_release);
    return true;
}

bool DataDispatcher::Start(const DispatchConfig* config,
                           const std::vector<std::pair<core::string, core::string>>& headers)
{
    const uint32_t state = GetState();
    if (state == kStateStopping)
        return false;
    // Already running counts as success, but the configuration and headers passed in this time are
    // ignored.
    if (state == kStateRunning)
        return true;
    // Kept as a pointer, so the configuration must outlive the steps that read it.
    m_Config = config;
    for (const std::pair<core::string, core::string>& header : headers)
        m_Client.SetHeader(header.first, header.second);
    m_State.store(kStateRunning, std::memory_order_release);
    ScheduleStep();
    return true;
}

bool DataDispatcher::Suspend()
{
    if (GetState() != kStateRunning)
        return false;
    m_State.store(kStateSuspended, std::memory_order_release);
    ScheduleStep();
    return true;
}

// Blocks the caller until the worker reports kStepStopped or the waiting limit passes. True means
// that the stop completed; false means that there was nothing to stop or that the worker was
// abandoned.
bool DataDispatcher::Stop()
{
    if (GetState() == kStateStopping || !m_Initialized)
        return false;
    m_State.store(kStateStopping, std::memory_order_release);
    // Without a worker no step would ever run: there is nothing to wait for.
    if (m_Scheduler == nullptr || !m_Scheduler->ScheduleJob(&DispatcherRunStepJob, this))
    {
        m_Client.Abort();
        m_Step.store(kStepStopped);
        return true;
    }
    // The time limits below run from these marks and not from the moment a request was sent, so a
    // request already under way when the stop begins still gets the full 2000 ms.
    uint64_t since = StartupMs();
    const uint64_t wallStart = static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
    uint64_t wallSince = wallStart;
    uint64_t idleSince = wallStart;
    while (GetStep() != kStepStopped)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A last event promised by the listener that never arrives must not hold the stop.
        const uint64_t wallClock = static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
        // Nor may a worker that does not come back: the application's exit waits for this.
        if (wallClock - wallStart > m_StopWaitLimitMs)
        {
            // Set before leaving, so that a worker that comes back later finds it at the top of
            // RunStep and stops without touching the archive.
            m_StopAbandoned.store(true);
            if (GetStep() == kStepRequestOutstanding)
                m_Client.Abort();
            TEVRA_LOG_WARNING("Analytics stopped waiting for its worker after %llu ms; the events not sent stay "
                              "archived for the next launch",
                              static_cast<unsigned long long>(m_StopWaitLimitMs));
            m_Initialized = false;
            return false;
        }
        // Measures one unbroken idle stretch, since any other step moves the mark forward. The
        // exchange lets the extra step be scheduled once only, however often the loop comes round.
        if (GetStep() != kStepIdle)
            idleSince = wallClock;
        else if (wallClock - idleSince > m_AbortLimit * 1000ull && !m_GiveUpIdle.exchange(true))
            ScheduleStep();
        // Either clock passing the limit aborts: tests move the start-up clock, real runs the wall.
        const uint64_t now = StartupMs();
        const uint64_t wallNow = static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
        if (GetStep() == kStepRequestOutstanding &&
            (now - since > m_AbortLimit * 1000ull || wallNow - wallSince > m_AbortLimit * 1000ull))
        {
            m_Client.Abort();
            // Both marks restart after an abort, so a request still outstanding is aborted again
            // only after another full limit, not on each 1 ms turn of the loop.
            since = now;
            wallSince = wallNow;
        }
    }
    m_Initialized = false;
    return true;
}

// Ends a retry delay or a pause between blocks. While suspended the wait stays set, and it is
// judged again after the next Start.
void DataDispatcher::CheckWait()
{
    const uint32_t wait = m_Wait.load();
    if (wait == 0 || GetState() != kStateRunning)
        return;
    // The signed comparison treats a start mark slightly ahead of the clock as a negative elapsed
    // time, so the wait goes on. With a start of 100 and a wait of 60, second 159 returns and
    // second 160 schedules the step.
    if (static_cast<int32_t>(StartupSeconds() - m_WaitStart.load()) < static_cast<int32_t>(wait))
        return;
    m_Wait.store(0);
    ScheduleStep();
}

void DataDispatcher::ResetRetryBackoff()
{
    m_RetryIndex.store(0);
    if (m_Wait.load() != 0 && m_Config != nullptr && !m_Config->retryDelays.empty())
    {
        // At least one second, because a wait of zero means that no wait is running. A wait in
        // progress is replaced by the first delay counted from now; without one only the retry
        // index changes.
        m_Wait.store(static_cast<uint32_t>(std::max(m_Config->retryDelays[0], 1)));
        m_WaitStart.store(StartupSeconds());
    }
}

// Makes one transition of m_Step and then, during a stop, decides whether the end is reached. The
// state is read once, so both halves judge by the same value even if another thread changes it in
// between.
void DataDispatcher::RunStep()
{
    // The stop gave up on this worker: whatever is left stays archived, untouched.
    if (m_StopAbandoned.load())
    {
        m_Step.store(kStepStopped);
        return;
    }
    const uint32_t state = GetState();
    switch (GetStep())
    {
        case kStepIdle:
            m_Step.store(PrepareAndSend(0));
            break;
        case kStepRequestOutstanding:
        {
            const uint32_t result = m_Result.load();
            // While suspended neither branch applies: the step stays outstanding and m_Result
            // keeps its value, so the step scheduled by the next Start picks up the retry. With no
            // result yet, a step scheduled for another reason passes through without effect.
            if (result == kBlockRetry)
            {
                if (state == kStateStopping)
                    m_Step.store(kStepNothingLeft);
                else if (state == kStateRunning)
                {
                    ScheduleRetry();
                    m_Step.store(kStepWaiting);
                }
            }
            else if (result == kBlockDone)
            {
                // No request is outstanding any more: a stop must not abort the client under us.
                m_Step.store(kStepIdle);
                OnBlockDispatched();
                // During a stop sending continues only in phase 2, the live queue. Containers of
                // earlier runs stay archived for the next launch rather than prolonging the stop.
                m_Step.store(state != kStateStopping || m_Phase == 2 ? PrepareAndSend(0) : kStepNothingLeft);
            }
            break;
        }
        case kStepWaiting:
            // A stop does not sit out the remaining delay: a block from the live phase is tried
            // again at once, an older one is left in the archive.
            if (state == kStateStopping)
                m_Step.store(m_Phase == 2 ? ResendOrDrop() : kStepNothingLeft);
            else if (state == kStateRunning && m_Wait.load() == 0)
                m_Step.store(ResendOrDrop());
            break;
        default:
            break;
    }

    const uint32_t step = GetStep();
    if (state != kStateStopping || (step != kStepIdle && step != kStepNothingLeft))
        return;
    // Phase 0 means that no container was ever looked for, as when Start never supplied a
    // configuration, so the listener is not asked for more.
    if (m_Phase == 0)
    {
        m_Client.Abort();
        m_Step.store(kStepStopped);
        return;
    }
    if (m_GiveUpIdle.load() && m_IdleReported && step == kStepIdle)
    {
        m_Client.Abort();
        m_Step.store(kStepStopped);
        return;
    }
    // Gives the listener one chance to hand over a last container. A true answer keeps the stop
    // open only from kStepIdle, the step in which OnContainerReady can start a block directly;
    // after kStepNothingLeft the stop ends whatever the answer.
    if (m_Listener != nullptr && !m_IdleReported)
    {
        m_IdleReported = true;
        const bool queued = m_Listener->OnIdle();
        if (step == kStepNothingLeft || !queued)
        {
            m_Client.Abort();
            m_Step.store(kStepStopped);
        }
        return;
    }
    // Reached when there is no listener, or when its last container has been dealt with and the
    // dispatcher has run dry again.
    m_IdleReported = true;
    m_Client.Abort();
    m_Step.store(kStepStopped);
}

// Builds the next block and returns the step that m_Step should take. The argument is the number
// of containers the caller has just dropped as expired, so that they are reported together with
// those found in this pass.
uint32_t DataDispatcher::PrepareAndSend(uint32_t expired)
{
    if (m_Config == nullptr)
        return kStepIdle;
    m_Block = Block();
    m_Result.store(kBlockNone);
    m_ExpiredInPass = expired;
    m_BadContainersInPass = 0;
    core::string text;
    core::string sessionHeader;
    // At least one event, because GatherBlock closes a block at once when none are allowed and
    // nothing would ever be sent.
    const uint32_t maxEvents = std::max(m_Config->maxEventsInGroup, 1u);
    GatherBlock(maxEvents, m_Config->maxKBytesInGroup * 1024u, text, sessionHeader);
    m_ExpiredSinceLastRequest += m_ExpiredInPass;
    m_Stats.expiredContainers += m_ExpiredInPass;
    m_Stats.badContainers += m_BadContainersInPass;
    if (m_Block.events == 0)
    {
        // The count covers blocks that follow each other without the supply running dry, so an
        // empty pass starts it again.
        m_ContinuousCount = 0;
        m_Stats.badEvents += m_Block.badEvents;
        return kStepIdle;
    }
    // Format 3 sends a single event text as it is, without the session header. Format 1 builds one
    // JSON object holding the header and an array of events. The others put the header object on
    // the first line and each event on a line of its own.
    if (m_Block.format == 3)
        m_Block.body = text;
    else if (m_Block.format == 1)
    {
        m_Block.body = "{";
        if (!sessionHeader.empty())
            m_Block.body += "\"" + m_Config->headerKey + "\":" + sessionHeader;
        if (!text.empty())
        {
            if (!sessionHeader.empty())
                m_Block.body += ",";
            // The events go into an array, so that a block of several is still one JSON object.
            m_Block.body += "\"" + m_Config->eventsKey + "\":[" + text + "]";
        }
        m_Block.body += "}";
    }
    else
    {
        if (!sessionHeader.empty())
            m_Block.body = "{\"" + m_Config->commonKey + "\":" + sessionHeader + "}\n";
        m_Block.body += text;
    }
    m_Stats.events += m_Block.events;
    m_Stats.badEvents += m_Block.badEvents;
    ++m_ContinuousCount;
    SetBlockHeaders();
    // Expired containers add up over passes that send nothing; they are cleared only now that
    // SetBlockHeaders has put the total into a header.
    m_ExpiredSinceLastRequest = 0;
    // With a limit of 3, the fourth block in a row raises the count to 4 and has to wait. It is
    // complete already, so ResendOrDrop sends it after the pause as number 1 of a new run. A stop
    // skips the pause.
    if (GetState() != kStateStopping && m_Config->maxContinuousRequests != 0 && m_Config->continuousTimeout != 0 &&
        m_ContinuousCount > m_Config->maxContinuousRequests)
    {
        ++m_Stats.continuousLimitReached;
        m_ContinuousCount = 1;
        m_WaitStart.store(StartupSeconds());
        m_Wait.store(m_Config->continuousTimeout);
        return kStepWaiting;
    }
    SendRequest();
    return kStepRequestOutstanding;
}

// Fills m_Block from one or more containers until a limit is met or the session or group changes.
// The budget counts event texts and separators, not the envelope that PrepareAndSend adds; zero
// means no budget.
void DataDispatcher::GatherBlock(uint32_t maxEvents, uint32_t budget, core::string& text, core::string& sessionHeader)
{
    uint32_t stopReason = 0;
    uint64_t sum = 0;
    core::string firstGroupHeader;
    while (stopReason == 0)
    {
        if (m_Reader == nullptr)
            m_Reader = OpenNextContainer();
        if (maxEvents == 0)
            stopReason = kDispatcherStopNoEventsAllowed;
        else if (m_Block.format == 3)
            stopReason = kDispatcherStopSingleEventFormat;
        else if (budget != 0 && sum >= budget)
            stopReason = kDispatcherStopBudget;
        else if (m_Reader == nullptr)
            stopReason = kDispatcherStopNoReader;
        if (stopReason != 0)
            break;
        // Never zero when a budget is set, as the check above stops at sum >= budget. Zero
        // therefore means unlimited, and the size test below relies on that: remaining - 1 then
        // wraps to the largest 32-bit value.
        const uint32_t remaining = budget == 0 ? 0 : static_cast<uint32_t>(budget - sum);

        const uint32_t key = m_Reader->GetSessionKey();
        // Counts changes of key, not distinct keys: A, B, A counts three. The key is stored before
        // the block may close for a changed session, so the next block does not count the same
        // session twice.
        if (!m_HasLastSessionKey || key != m_LastSessionKey)
        {
            m_HasLastSessionKey = true;
            m_LastSessionKey = key;
            ++m_Stats.sessions;
        }
        // A body carries one session header, so events of another session must wait for the next
        // block. The reader stays open and that block begins with it.
        if (m_Block.events != 0 && key != m_Block.sessionKey)
        {
            stopReason = kDispatcherStopSessionChanged;
            break;
        }
        if (m_Block.events == 0)
            m_Block.sessionKey = key;
        const core::string& group = m_Reader->GetGroupHeader();
        if (m_Block.events != 0 && group != firstGroupHeader)
        {
            stopReason = kDispatcherStopGroupChanged;
            break;
        }
        if (m_Block.events == 0)
            firstGroupHeader = group;
        if (sessionHeader.empty())
            sessionHeader = m_Reader->GetSessionHeader();
        m_Block.format = ChooseFormat(firstGroupHeader);

        const ContainerEventList& events = m_Reader->GetEvents();
        // Clamped to the number of events, so that the subtraction below cannot wrap when the
        // saved position lies beyond the end.
        const uint64_t position = std::min<uint64_t>(m_Reader->GetPosition(), events.Size());
        const uint64_t available = events.Size() - position;
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(maxEvents, available));
        uint32_t taken = 0;
        uint32_t skipped = 0;
        uint32_t bytes = 0;
        if (m_Block.format == 3)
        {
            if (n > 0)
            {
                text += events.texts[position];
                bytes = static_cast<uint32_t>(events.texts[position].size());
                taken = 1;
            }
        }
        else
        {
            const bool blockHasEvents = m_Block.events != 0;
            for (uint32_t i = 0; i < n; ++i)
            {
                const core::string& event = events.texts[position + i];
                if (!DispatcherIsJsonObjectText(event))
                {
                    ++skipped;
                    continue;
                }
                const uint32_t size = static_cast<uint32_t>(event.size());
                // The first event of a block is taken whatever its size, or an oversized one would
                // never leave. Later ones keep a byte for the separator: with 1024 left, a
                // 600-byte event plus its newline uses 601, so one of 422 still fits and one of
                // 423 does not.
                if ((taken > 0 || blockHasEvents) && bytes + size > remaining - 1)
                    break;
                if (m_Block.format == 1 && (taken > 0 || blockHasEvents))
                {
                    text += ',';
                    ++bytes;
                }
                text += event;
                bytes += size;
                if (m_Block.format != 1)
                {
                    text += '\n';
                    ++bytes;
                }
                ++taken;
            }
        }
        m_Block.events += taken;
        m_Block.badEvents += skipped;
        m_Block.lastContainerName = m_Reader->GetName();
        const uint64_t newPosition = position + taken + skipped;
        if (events.Size() > newPosition)
        {
            // A partly read container stays the reader and the next block continues at this
            // position. With 10 events and at most 4 per block the position goes to 4 and 8, and
            // the third block finishes the container.
            m_Reader->SetClaimed(true);
            m_Reader->SetHeld(true);
            m_Reader->SetPosition(newPosition);
            // The next event did not fit and nothing was skipped, so another turn would find the
            // same situation; without this stop the loop would not end.
            if (taken + skipped == 0)
                stopReason = kDispatcherStopNothingTaken;
        }
        else
        {
            // Only noted for deletion here. The files must survive until the block is confirmed,
            // so that a stop or failure before then does not lose the events.
            m_Block.containersToDelete.push_back(m_Reader->GetName());
            m_Reader->Reset();
            m_Reader = nullptr;
            AdvanceContainer();
        }
        // Skipped events do not use up the allowance, so a container with malformed events can
        // still fill the block on the next turn.
        maxEvents -= std::min(maxEvents, taken);
        sum += bytes;
    }
    if (m_Block.url.empty())
        m_Block.url = m_Block.format == 1 ? m_Config->urlFormatOne : m_Config->urlOtherFormats;
}

bool DataDispatcher::UsableBlockUrl(const core::string& url) const
{
    // Compares scheme, host and port and leaves the path free. The port is compared as text, so a
    // default port written out does not match one left out.
    const core::string origin = DispatcherUrlOrigin(url);
    return !origin.empty() && (origin == DispatcherUrlOrigin(m_Config->urlFormatOne) ||
                               origin == DispatcherUrlOrigin(m_Config->urlOtherFormats));
}

// Reads a header of the form number, bar, endpoint, and besides returning the format may set
// m_Block.url. "2|" followed by an endpoint selects format 2, while 7 is out of range and keeps
// the configured format. Without a usable endpoint the URL stays unset and GatherBlock fills in
// the configured one.
uint32_t DataDispatcher::ChooseFormat(const core::string& groupHeader)
{
    uint32_t format = static_cast<uint32_t>(m_Config->format);
    if (groupHeader.empty())
        return format;
    const int64_t number = DispatcherLeadingNumber(groupHeader);
    if (number >= 0 && number <= 3)
        format = static_cast<uint32_t>(number);
    const size_t bar = groupHeader.find('|');
    if (bar != core::string::npos && bar + 1 < groupHeader.size())
    {
        const core::string url = groupHeader.substr(bar + 1);
        // Events name their own endpoint only on the configured services' origins.
        if (UsableBlockUrl(url))
            m_Block.url = url;
        else
            WARN_IF(m_Block.url.empty(), "Analytics events ask for an endpoint outside the configured ones; "
                                         "they go to the configured endpoint");
    }
    return format;
}

// Sets what stays the same over all attempts at a block; SendRequest adds the headers that differ
// per attempt.
void DataDispatcher::SetBlockHeaders()
{
    m_Client.SetUrl(m_Block.url);
    m_Client.SetHeader("Accept", "*/*");
    m_Client.SetHeader("Content-Type", "application/json");
    m_Client.SetHeader("event_count", FormatString("%u", m_Block.events));
    m_Client.SetPostData(m_Block.body.data(), m_Block.body.size());
    // The id is the 128-bit hash of the body as 32 hex digits, so it depends on the content alone
    // and a resent block carries the same id.
    uint64_t hash1 = 0;
    uint64_t hash2 = 0;
    SpookyHash::Hash128(m_Block.body.data(), m_Block.body.size(), &hash1, &hash2);
    uint8_t bytes[16];
    memcpy(bytes, &hash1, 8);
    memcpy(bytes + 8, &hash2, 8);
    core::string id;
    for (uint8_t byte : bytes)
        id += FormatString("%02x", byte);
    m_Client.SetHeader("data_block_id", id);
    m_Client.SetHeader("expired_session_dropped", FormatString("%u", m_ExpiredSinceLastRequest));
}

void DataDispatcher::SendRequest()
{
    ++m_Block.attempt;
    m_Client.SetHeader("data_retry_count", FormatString("%u", m_Block.attempt));
    m_Client.SetHeader("continuous_request", FormatString("%u", m_ContinuousCount));
    m_Client.SetHeader("request_ts", FormatString("%llu", static_cast<unsigned long long>(GetTimestampMs())));
    m_RequestStart.store(StartupMs());
    DispatcherMaxUpdate(m_Stats.maxContinuousRequest, m_ContinuousCount);
    if (m_Listener != nullptr)
        m_Listener->OnRequestSent(m_Block.body, m_Block.url, m_Block.attempt);
    // Cleared before posting, because the completion may arrive as soon as the request is out and
    // clearing afterwards could erase its result. The start time above is stored early for the
    // same reason.
    m_Result.store(kBlockNone);
    m_Downloader.Reset();
    // A request that cannot even begin counts as a failed transfer, so that it is retried (and
    // a stop does not wait for a completion that never comes).
    if (m_Client.Post() != WebRequestRestClient::kRestSendOK && !m_Downloader.IsDone())
        m_Downloader.OnFailed();
}

void DataDispatcher::OnDownloadFinished(RestDownloader& downloader)
{
    const bool failed = downloader.IsFailed();
    const uint32_t code = m_Client.GetResponseCode();
    const uint64_t elapsed = StartupMs() - m_RequestStart.load();
    m_Stats.lastResponse.store(code);
    {
        Mutex::AutoLock lock(m_ResponseMutex);
        ++m_Responses[code];
        uint64_t& maximum = m_MaxResponseMs[code];
        maximum = std::max(maximum, elapsed);
        uint64_t& minimum = m_MinResponseMs[code];
        // Zero marks a code without a recorded minimum, as operator[] has just created the entry
        // with zero.
        if (minimum == 0 || (elapsed != 0 && elapsed < minimum))
            minimum = elapsed;
    }
    // A 4xx answer drops the block as sent, except time-outs and rate limits, which are retried.
    const bool clientError = code >= 400 && code <= 499 && code != 408 && code != 429;
    // 200 and 404 finish the block, the latter even when the transfer is reported as failed. 408,
    // 429, 503 and a missing code (0) lead to a retry.
    const bool done = (!failed && code >= 1 && code <= 499 && code != 408 && code != 429) || clientError;
    // The block is read before the result is published: a step that sees the result may start
    // the next block at once.
    if (m_Listener != nullptr)
        m_Listener->OnResponse(m_Block.body, m_Block.url, m_Block.attempt, code);
    m_Result.store(done ? kBlockDone : kBlockRetry);
    ScheduleStep();
}

// Books the finished block and removes what it used up. Blocks refused with a 4xx code come
// through here too, so they count as dispatched.
void DataDispatcher::OnBlockDispatched()
{
    m_Stats.dispatchedEvents += m_Block.events;
    m_Stats.droppedBadEvents += m_Block.badEvents;
    DispatcherMinUpdate(m_Stats.minDispatchedEvents, m_Block.events);
    DispatcherMaxUpdate(m_Stats.maxDispatchedEvents, m_Block.events);
    const uint64_t size = m_Block.body.size();
    DispatcherMinUpdate(m_Stats.minDispatchedBytes, size);
    DispatcherMaxUpdate(m_Stats.maxDispatchedBytes, size);
    m_Stats.dispatchedBytes += size;
    m_Stats.dispatchedContainers += static_cast<uint32_t>(m_Block.containersToDelete.size());
    if (!m_HasLastDispatchedKey || m_Block.sessionKey != m_LastDispatchedKey)
    {
        m_HasLastDispatchedKey = true;
        m_LastDispatchedKey = m_Block.sessionKey;
        ++m_Stats.dispatchedSessions;
    }
    DispatcherMaxUpdate(m_Stats.maxRetries, m_Block.attempt);
    // A reader part-way through its events has its position saved only now: saving it before the
    // answer would skip events that might still need sending.
    if (m_Reader != nullptr && m_Reader->GetPosition() != 0)
        m_Reader->SavePosition();
    for (const core::string& name : m_Block.containersToDelete)
        DeleteContainer(name);
    m_Block.containersToDelete.clear();
    m_Wait.store(0);
    m_RetryIndex.store(0);
    m_Result.store(kBlockNone);
}

// Steps through the configured delays and stays on the last: with 5, 10 and 30 the waits are 5,
// 10, 30, 30. An empty list or an entry that is not positive gives 60 seconds.
void DataDispatcher::ScheduleRetry()
{
    uint32_t wait = 60;
    const std::vector<int32_t>& delays = m_Config->retryDelays;
    if (!delays.empty())
    {
        const uint32_t index = std::min<uint32_t>(m_RetryIndex.load(), static_cast<uint32_t>(delays.size() - 1));
        if (delays[index] > 0)
            wait = static_cast<uint32_t>(delays[index]);
        if (index + 1 < delays.size())
            m_RetryIndex.store(index + 1);
    }
    // The start mark comes first, because CheckWait ignores it while m_Wait is zero; the other way
    // round it could measure the new wait from an old mark.
    m_WaitStart.store(StartupSeconds());
    m_Wait.store(wait);
}

uint32_t DataDispatcher::ResendOrDrop()
{
    uint64_t id = 0;
    uint32_t seconds = 0;
    uint32_t counter = 0;
    SplitContainerId(m_Block.lastContainerName, id, seconds, counter);
    // The age of the last container decides for the whole block: while that one is still within
    // the expiry, older ones in the block are sent along with it.
    if (!IsContainerExpired(seconds, GetEpochSeconds(), m_Config->expiry))
    {
        SendRequest();
        return kStepRequestOutstanding;
    }
    // A partly read container is not in the delete list and its name has not been passed over.
    // Releasing it makes PrepareAndSend open it again, find it expired, delete it and count it.
    if (m_Reader != nullptr && m_Reader->IsHeld())
    {
        m_Reader->Reset();
        m_Reader = nullptr;
    }
    const uint32_t count = static_cast<uint32_t>(m_Block.containersToDelete.size());
    for (const core::string& name : m_Block.containersToDelete)
        DeleteContainer(name);
    m_Block.containersToDelete.clear();
    return PrepareAndSend(count);
}

// Returns the next name without consuming it; AdvanceContainer moves on. Phase 0 lists the archive
// on first use, phase 1 goes through that list and phase 2 takes the live queue, with no way back
// to an earlier phase.
bool DataDispatcher::NextContainerName(core::string& name)
{
    if (m_Phase == 0)
    {
        m_Phase = 1;
        m_PastNames = ListArchivedContainerNames(m_ArchiveFolder);
        m_Stats.foundPastContainers.store(static_cast<uint32_t>(m_PastNames.size()));
        m_PastCursor = 0;
        if (m_PastNames.empty())
            m_Phase = 2;
    }
    if (m_Phase == 1)
    {
        if (m_PastCursor < m_PastNames.size() && m_PastNames[m_PastCursor] != m_LiveContainerName)
        {
            name = m_PastNames[m_PastCursor];
            return true;
        }
        // The live container is still being filled: the past ends here.
        m_PastNames.clear();
        m_PastCursor = 0;
        m_Phase = 2;
    }
    if (m_LiveQueue.empty())
        return false;
    name = m_LiveQueue.front();
    return true;
}

// Returns the first container that can be sent, deleting expired, already dispatched and
// unreadable ones on the way. The same m_OwnContainer is reused each time, so this may be called
// only when no reader is in use.
EventContainer* DataDispatcher::OpenNextContainer()
{
    core::string name;
    while (NextContainerName(name))
    {
        m_OwnContainer.Reset();
        uint64_t id = 0;
        uint32_t seconds = 0;
        uint32_t counter = 0;
        SplitContainerId(name, id, seconds, counter);
        if (IsContainerExpired(seconds, GetEpochSeconds(), m_Config->expiry))
            ++m_ExpiredInPass;
        else if (HasDispatchedMarker(m_ArchiveFolder, name))
            ++m_Stats.droppedContainers;
        else if (m_OwnContainer.Load(name, m_ReadBuffer, m_ReadBufferSize))
            return &m_OwnContainer;
        else
            ++m_BadContainersInPass;
        DeleteContainer(name);
        AdvanceContainer();
    }
    return nullptr;
}

// Passes over the current name, whether the container was used up or discarded. Passing the last
// archived name switches to the live queue.
void DataDispatcher::AdvanceContainer()
{
    ++m_Stats.containers;
    if (m_Phase == 2)
    {
        if (!m_LiveQueue.empty())
            m_LiveQueue.erase(m_LiveQueue.begin());
        return;
    }
    ++m_PastCursor;
    if (m_PastCursor >= m_PastNames.size())
    {
        m_PastNames.clear();
        m_PastCursor = 0;
        m_Phase = 2;
    }
}

void DataDispatcher::DeleteContainer(const core::string& name)
{
    DeleteArchivedContainer(m_ArchiveFolder, name);
}

void DataDispatcher::OnContainerSaved(EventContainer& container)
{
    // Remembered so that NextContainerName does not take a container that is still being filled
    // for one of an earlier run.
    m_LiveContainerName = container.GetName();
}

void DataDispatcher::OnContainerReady(EventContainer& container)
{
    if (m_Listener != nullptr)
        m_Listener->OnContainerQueued(container.GetSessionHeader(), container.GetEvents().texts,
                                      container.GetEvents().flags);
    m_LiveContainerName.clear();
    ++m_Stats.receivedRecentContainers;
    // An empty container (closed before its first event) was never written and has nothing to send.
    if (container.GetName().empty())
        return;
    // Queued by name even if it is read directly below, because AdvanceContainer removes the front
    // name when the container is used up.
    m_LiveQueue.push_back(container.GetName());
    // With the dispatcher idle and no older container waiting, the events are read from the object
    // in memory instead of being loaded from the archive. A queue size of 1 keeps the order:
    // anything queued earlier goes first.
    if (m_Phase == 2 && GetStep() == kStepIdle && m_LiveQueue.size() == 1 && m_Reader == nullptr &&
        !m_StopAbandoned.load())
    {
        m_Reader = &container;
        m_Step.store(PrepareAndSend(0));
    }
}

void DataDispatcher::WriteStatistics(JSONWrite& params)
{
    DispatcherWriteNumber(params, m_Stats.foundPastContainers, "found_past_containers");
    DispatcherWriteNumber(params, m_Stats.receivedRecentContainers, "received_recent_containers");
    DispatcherWriteNumber(params, m_Stats.dispatchedBytes, "dispatched_bytes");
    DispatcherWriteNumber(params, m_Stats.minDispatchedBytes, "min_dispatched_bytes");
    DispatcherWriteNumber(params, m_Stats.maxDispatchedBytes, "max_dispatched_bytes");
    DispatcherWriteNumber(params, m_Stats.dispatchedEvents, "dispatched_events");
    DispatcherWriteNumber(params, m_Stats.minDispatchedEvents, "min_dispatched_events");
    DispatcherWriteNumber(params, m_Stats.maxDispatchedEvents, "max_dispatched_events");
    DispatcherWriteNumber(params, m_Stats.dispatchedContainers, "dispatched_containers");
    DispatcherWriteNumber(params, m_Stats.dispatchedSessions, "dispatched_sessions");
    DispatcherWriteNumber(params, m_Stats.maxRetries, "max_retries");
    DispatcherWriteNumber(params, m_Stats.sessions, "sessions");
    DispatcherWriteNumber(params, m_Stats.containers, "containers");
    DispatcherWriteNumber(params, m_Stats.events, "events");
    DispatcherWriteNumber(params, m_Stats.badContainers, "bad_containers");
    DispatcherWriteNumber(params, m_Stats.expiredContainers, "expired_containers");
    DispatcherWriteNumber(params, m_Stats.badEvents, "bad_events");
    DispatcherWriteNumber(params, m_Stats.droppedBadEvents, "dropped_bad_events");
    DispatcherWriteNumber(params, m_Stats.droppedContainers, "dropped_containers");
    DispatcherWriteNumber(params, m_Stats.maxContinuousRequest, "max_continuous_request");
    DispatcherWriteNumber(params, m_Stats.continuousLimitReached, "continuous_limit_reached");
    // The three maps are changed by OnDownloadFinished under the same mutex; the counters above
    // are atomics and need no lock.
    Mutex::AutoLock lock(m_ResponseMutex);
    DispatcherWriteMap(params, m_Responses, "response");
    DispatcherWriteMap(params, m_MinResponseMs, "min_response_in_ms");
    DispatcherWriteMap(params, m_MaxResponseMs, "max_response_in_ms");
    DispatcherWriteNumber(params, m_Stats.lastResponse, "last_response");
}
} // namespace TevraEngine::Analytics
