#pragma once
// The process's one sound device and the perceptual volume curve.

#include <cstdint>

#include "platform/dsound.h"

class CDirectSound;

// The device, or null before CreateSoundDevice and after its release.
IDirectSound* GetSoundDevice();
// Releases any previous device, opens the default one for the window and
// asks for 16-bit stereo at 22050 Hz (the mixer keeps its own rate).  A
// failure leaves no device and answers the device's error.
HRESULT CreateSoundDevice(platform::HWND window);
void ReleaseSoundDevice();

// Hundredths of a decibel for a fraction 0..1 of full volume:
// RoundHalfAway((1 - ln(1 + (e - 1) x fraction)) x -5000).  1 gives 0, 0.5
// gives -1899, 0 gives -5000; fractions outside 0..1 are taken as the
// nearer end.
std::int32_t PerceptualVolume(double fraction);
// The inverse: (exp(1 + volume / 5000) - 1) / (e - 1).
double PerceptualFraction(std::int32_t volume);
// Applies PerceptualVolume(fraction) with the sound's own SetVolume.
HRESULT SetPerceptualVolume(double fraction, CDirectSound* sound);
