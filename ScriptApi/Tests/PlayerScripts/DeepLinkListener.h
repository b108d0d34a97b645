#pragma once
// A behaviour of "PlayerTestScripts.dll" that shows the deep links reaching scripts in a player
// run:
//
//   PlayerTests.DeepLinkListener  in Awake subscribes to the application's deep-link event, as
//                                 a script's "Application.deepLinkActivated +=" does; each link
//                                 prints "DeepLinkListener <url>".
inline constexpr const char* kDeepLinkListenerClass = "DeepLinkListener";
