#pragma once
// Plays one item at a time on the media clock. The item's time runs at the player's rate from
// where the last seek or rate change left it. The layer has no threads of its own for playing:
// the owner's turn (Advance) reports the end of the item and feeds the item's audio taps up to
// the current time.
#include <cstdint>
#include <functional>
#include <memory>
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/CMTime.h"

enum AVPlayerActionAtItemEnd
{
    AVPlayerActionAtItemEndAdvance = 0,
    AVPlayerActionAtItemEndPause = 1,
    AVPlayerActionAtItemEndNone = 2,
};

class AVPlayer
{
public:
    static std::shared_ptr<AVPlayer> playerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);

    const std::shared_ptr<AVPlayerItem>& currentItem() const { return m_Item; }
    void replaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    // Called at once with the current item and at each replacement.
    void setCurrentItemObserver(std::function<void()> observer);

    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    void setRate(float rate);
    float rate() const { return m_Rate; }
    void setActionAtItemEnd(AVPlayerActionAtItemEnd action) { m_ActionAtItemEnd = action; }
    AVPlayerActionAtItemEnd actionAtItemEnd() const { return m_ActionAtItemEnd; }
    void setAllowsExternalPlayback(bool) {}

    // The item time now.
    CMTime currentTime() const;
    double CurrentSeconds() const;
    // Moves to the time (clamped to the item) and calls the completion with true once there;
    // false when there is no item or it cannot seek.
    void seekToTime(CMTime time, CMTime toleranceBefore, CMTime toleranceAfter, std::function<void(bool finished)> completion);
    void seekToTime(CMTime time) { seekToTime(time, kCMTimeZero, kCMTimeZero, nullptr); }
    // One picture on.
    void stepByCount(int count);

    // The owner's turn: the end reached (once per pass), a failure while decoding, the taps fed.
    void Advance();

private:
    explicit AVPlayer(std::shared_ptr<AVPlayerItem> item) : m_Item(std::move(item)) {}
    void Rebase();

    std::shared_ptr<AVPlayerItem> m_Item;
    std::function<void()> m_CurrentItemObserver;
    float m_Rate = 0.0f;
    double m_BaseItemSeconds = 0.0;
    double m_BaseClock = 0.0;
    AVPlayerActionAtItemEnd m_ActionAtItemEnd = AVPlayerActionAtItemEndPause;
    bool m_EndReported = false;
    bool m_FailureReported = false;
};
