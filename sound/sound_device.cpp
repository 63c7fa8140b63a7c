/*
 * Holds the process's one device pointer and converts between volume fractions and hundredths of a
 * decibel. A device is opened, given its cooperative level and primary format, and published in
 * g_device once all of that has succeeded, so callers of GetSoundDevice don't see a
 * half-configured one.
 */
#include "sound/sound_device.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/kr_math.h"
#include "sound/direct_sound.h"

namespace {

constexpr double kEMinusOne = 1.7182818284589998;

IDirectSound* g_device = nullptr;

}  // namespace

IDirectSound* GetSoundDevice() { return g_device; }

void ReleaseSoundDevice() {
    if (g_device != nullptr) {
        g_device->Release();
        g_device = nullptr;
    }
}

HRESULT CreateSoundDevice(platform::HWND window) {
    ReleaseSoundDevice();
    IDirectSound* device = nullptr;
    HRESULT hr = DirectSoundCreate(nullptr, &device, nullptr);
    if (FAILED(hr)) return hr;
    hr = device->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    DSBUFFERDESC desc;
    desc.dwSize = 36;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    hr = device->CreateSoundBuffer(&desc, &primary, nullptr);
    if (SUCCEEDED(hr)) {
        const WAVEFORMATEX format = MakePcmFormat(2, 22050, 16);  // 88200 bytes a second
        hr = primary->SetFormat(&format);
        // Released whether or not SetFormat succeeded; the buffer is needed here just to set the
        // format.
        primary->Release();
    }
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    g_device = device;
    return hr;
}

std::int32_t PerceptualVolume(double fraction) {
    if (!(fraction > 0.0)) fraction = 0.0;  // NaN too
    fraction = std::min(fraction, 1.0);
    return RoundHalfAway((1.0 - std::log(1.0 + kEMinusOne * fraction)) * -5000.0);
}

// At -5000 the exponent is 0, giving 0; at 0 it is 1, giving about 1. The input isn't clamped, so
// volumes below -5000 give a negative fraction.
double PerceptualFraction(std::int32_t volume) { return (std::exp(1.0 + volume / 5000.0) - 1.0) / kEMinusOne; }

HRESULT SetPerceptualVolume(double fraction, CDirectSound* sound) {
    if (sound == nullptr) return E_INVALIDARG;
    return sound->SetVolume(PerceptualVolume(fraction));
}
