#pragma once
// The shared audio session's notifications, posted through the default notification centre.

// An audio output went away or came (headphones pulled out): the platform's players stop.
inline constexpr char AVAudioSessionRouteChangeNotification[] = "AVAudioSessionRouteChangeNotification";
