#pragma once
// Writes movies the video layer plays: Motion-JPEG pictures with 16-bit PCM sound in a QuickTime
// container, both of which Debian's FFmpeg encodes and decodes. The pictures and the sound come
// from the caller, frame by frame.
//
//   MovieDescription movie;
//   movie.width = 64; movie.height = 48; movie.frameCount = 30; movie.framesPerSecond = 30;
//   movie.drawFrame = [](uint32_t frame, uint32_t w, uint32_t h, uint8_t* rgb) { ... };
//   movie.audioChannels = 2; movie.audioSampleRate = 48000;
//   movie.makeSound = [](uint64_t firstSample, uint32_t count, float* interleaved) { ... };
//   std::string error;
//   if (!WriteMovie("intro.mov", movie, error)) ...
#include <cstdint>
#include <functional>
#include <string>

struct MovieDescription
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameCount = 0;
    uint32_t framesPerSecond = 30;
    int quality = 2; // the JPEG quantiser scale (1 finest .. 31)
    // Fills one picture: width * height RGB triples, top row first.
    std::function<void(uint32_t frame, uint32_t width, uint32_t height, uint8_t* rgb)> drawFrame;
    uint16_t audioChannels = 0; // 0: no sound track
    uint32_t audioSampleRate = 48000;
    // Fills count frames of interleaved samples in [-1, 1], starting at sample frame firstSample.
    std::function<void(uint64_t firstSample, uint32_t count, float* interleaved)> makeSound;
};

// False, with the reason in error, when the description is incomplete or the file cannot be
// written; no partial file is left behind.
bool WriteMovie(const std::string& path, const MovieDescription& movie, std::string& error);

// The intro movie the player shows at launch: the title drawn over a sweeping band of colour,
// with a rising chord.
MovieDescription IntroMovieDescription();
