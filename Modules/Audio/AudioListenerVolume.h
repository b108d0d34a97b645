#pragma once
// The global listener volume (1 full, 0 silent): one value for the whole process, kept across
// scene loads. With no sound kit on this platform it is only stored; the audio manager applies it
// to its output groups when there is one.

float GetAudioListenerVolume();
// Values outside 0..1 are clamped; a value that is not a number is refused with an error.
void SetAudioListenerVolume(float volume);
