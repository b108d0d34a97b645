/*
 * Plays an item against the media clock without storing a running position: the time is a base
 * position plus the clock time since then, multiplied by the rate. Changing the rate, seeking or
 * swapping the item sets a new base. Advance is the periodic turn that passes the computed time to
 * the item, feeds audio, decodes video and sends the end and failure notices. Two flags keep each
 * notice from repeating.
 */
#include "Platform/AVFoundation/AVPlayer.h"

#include <algorithm>
#include "Platform/AVFoundation/MediaClock.h"

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    return std::shared_ptr<AVPlayer>(new AVPlayer(item));
}

void AVPlayer::setCurrentItemObserver(std::function<void()> observer)
{
    m_CurrentItemObserver = std::move(observer);
    // Called at once, so a new observer learns of the current item without waiting for a change.
    if (m_CurrentItemObserver)
        m_CurrentItemObserver();
}

void AVPlayer::replaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    // Setting the same item again still tells the observer but leaves position and notice flags
    // alone.
    if (item == m_Item)
    {
        if (m_CurrentItemObserver)
            m_CurrentItemObserver();
        return;
    }
    m_Item = item;
    // A new item continues from its own stored time, and the rate carries over.
    m_BaseItemSeconds = m_Item ? m_Item->GetTime() : 0.0;
    m_BaseClock = MediaClockNow();
    m_EndReported = m_FailureReported = false;
    if (m_CurrentItemObserver)
        m_CurrentItemObserver();
}

double AVPlayer::CurrentSeconds() const
{
    if (!m_Item)
        return 0.0;
    // From base 10, two clock seconds at rate 1.5 give 13, then limited to the item's duration.
    // The inner max keeps clamp's upper bound from falling below 0.
    double seconds = m_BaseItemSeconds + (MediaClockNow() - m_BaseClock) * m_Rate;
    const double duration = m_Item->GetDurationSeconds();
    return std::clamp(seconds, 0.0, std::max(0.0, duration));
}

CMTime AVPlayer::currentTime() const
{
    return m_Item ? CMTimeMakeWithSeconds(CurrentSeconds(), 1000000000) : kCMTimeZero;
}

void AVPlayer::Rebase()
{
    // The position must be computed before the base clock moves, since CurrentSeconds reads both.
    m_BaseItemSeconds = CurrentSeconds();
    m_BaseClock = MediaClockNow();
    if (m_Item)
        m_Item->SetTime(m_BaseItemSeconds);
}

void AVPlayer::setRate(float rate)
{
    // Must precede the new rate, or that rate would apply to time already played: 10 seconds at
    // rate 1 would jump to 20 on switching to 2.
    Rebase();
    m_Rate = rate;
}

void AVPlayer::seekToTime(CMTime time, CMTime, CMTime, std::function<void(bool finished)> completion)
{
    bool finished = false;
    if (m_Item && CMTIME_IS_NUMERIC(time) && m_Item->Seek(CMTimeGetSeconds(time)))
    {
        // Takes the position the item reports after the seek, not the requested one. The two
        // tolerances are ignored.
        m_BaseItemSeconds = m_Item->GetTime();
        m_BaseClock = MediaClockNow();
        // Lets the end be reported again after a seek back; a reported failure stays until the
        // item is replaced.
        m_EndReported = false;
        finished = true;
    }
    if (completion)
        completion(finished);
}

void AVPlayer::stepByCount(int count)
{
    if (!m_Item || !m_Item->canStepForward())
        return;
    const double step = m_Item->GetVideoFrameDuration();
    // Three steps of 0.04 seconds from 1.00 seek to 1.12.
    seekToTime(CMTimeMakeWithSeconds(CurrentSeconds() + step * count, 1000000000));
}

void AVPlayer::Advance()
{
    // A notice's receiver may drop the item, or this player, or replace the notice itself: the
    // turn keeps both alive and calls copies.
    std::shared_ptr<AVPlayerItem> item = m_Item;
    if (!item || item->status() != AVPlayerItemStatusReadyToPlay)
        return;
    const double now = CurrentSeconds();
    item->SetTime(now);
    std::string error;
    if (!m_FailureReported && !item->FeedAudio(now, error))
    {
        m_FailureReported = true;
        m_Rate = 0.0f;
        if (std::function<void(const std::string&)> notice = item->failedToPlayToEndTime)
            notice(error);
        return;
    }
    // Decoding is skipped when no output wants pictures. A false result with an empty error is not
    // a failure.
    if (!m_FailureReported && !item->outputs().empty() && !item->DecodeVideoTo(now, error) && !error.empty())
    {
        m_FailureReported = true;
        m_Rate = 0.0f;
        if (std::function<void(const std::string&)> notice = item->failedToPlayToEndTime)
            notice(error);
        return;
    }
    const double duration = item->GetDurationSeconds();
    if (!m_EndReported && m_Rate > 0.0f && now >= duration)
    {
        // Flag and pause come before the notice, so a receiver that seeks back and sets a rate to
        // loop does not have its changes overwritten.
        m_EndReported = true;
        if (m_ActionAtItemEnd == AVPlayerActionAtItemEndPause)
            setRate(0.0f);
        if (std::function<void()> notice = item->didPlayToEndTime)
            notice();
    }
}
