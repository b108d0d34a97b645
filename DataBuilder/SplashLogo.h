#pragma once
// The engine logo the splash screen draws: a 128 x 128 picture of a cube on a clear ground and
// the sprite that shows it whole, 1.28 units across at 100 pixels per unit, its pivot in the
// middle. Both are stored in the built-in resources under "TevraSplash-cube.png".
class Sprite;
class Texture2D;

inline constexpr const char* kSplashLogoName = "TevraSplash-cube.png";

// Fills a new texture and a new sprite; false when the texture cannot be made.
bool MakeSplashLogo(Texture2D& texture, Sprite& sprite);
