/*
 * Turns the calls on a sound buffer into changes to one Voice, which the device's mixer holds by
 * pointer and reads under its mutex. A secondary buffer joins the mixer when built and leaves it
 * when destroyed; duplicates are separate voices on one SampleStore. Samples are written through a
 * private staging copy, filled by Lock and put into the store by Unlock. The primary buffer has
 * neither a store nor a place in the mixer, so code that touches the store must not be reached for
 * it.
 */
#include "platform/dsound_buffer.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {
namespace {

constexpr std::uint32_t kWriteLeadMs = 15;  // how far the write cursor runs ahead

}  // namespace

// The mixer keeps the address of voice_, so the object must stay where it is until the destructor
// removes it. A frequency of 0 means the store's own rate.
SoundBuffer::SoundBuffer(std::shared_ptr<SoundDevice> device, std::shared_ptr<SampleStore> store, std::uint32_t flags)
    : device_(std::move(device)), primary_(false), flags_(flags) {
    voice_.store = std::move(store);
    voice_.frequency = 0;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    device_->GetMixer().Add(&voice_);
}

SoundBuffer::SoundBuffer(std::shared_ptr<SoundDevice> device)
    : device_(std::move(device)), primary_(true), flags_(DSBCAPS_PRIMARYBUFFER) {}

SoundBuffer::~SoundBuffer() {
    if (!primary_) {
        std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
        // AddTail is given the voice before Remove, while its playing state is still intact.
        if (voice_.playing) device_->GetMixer().AddTail(voice_);
        device_->GetMixer().Remove(&voice_);
    }
    // The events are closed only once the voice is out of the mixer, so no notification can use a
    // closed handle.
    CloseNotifyEvents();
}

std::uint32_t SoundBuffer::Release() {
    const std::uint32_t left = refs_.Drop();
    // The count is kept in a local because the object is gone after this.
    if (left == 0) delete this;
    return left;
}

HRESULT SoundBuffer::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IDirectSoundNotify) {
        if (primary_ || !(flags_ & DSBCAPS_CTRLPOSITIONNOTIFY)) return E_NOINTERFACE;
        // The new reference belongs to the caller. The cast below matters: IDirectSoundNotify is
        // the second base, and a plain this stored in a void pointer would lead the caller to the
        // wrong base.
        AddRef();
        *out = static_cast<IDirectSoundNotify*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT SoundBuffer::GetStatus(std::uint32_t* status) {
    if (status == nullptr) return DSERR_INVALIDPARAM;
    *status = 0;
    if (primary_) return DS_OK;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    if (voice_.playing) *status = DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

// GetStatus takes the mixer's mutex, so this must not be called with it held.
bool SoundBuffer::IsPlaying() {
    std::uint32_t status = 0;
    return SUCCEEDED(GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

HRESULT SoundBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                          void** region2, std::uint32_t* bytes2, std::uint32_t flags) {
    if (primary_ || region1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
    // There is one staging area, so a second Lock has to wait for Unlock.
    if (locked_) return DSERR_INVALIDCALL;
    const std::uint32_t size = static_cast<std::uint32_t>(voice_.store->bytes.size());
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // A range past the end wraps to the start: with 1000 bytes, offset 900 and 300 bytes, first is
    // 100 and second is 200. Both lie back to back in staging_, the second region starting at byte
    // 100.
    const std::uint32_t first = std::min(bytes, size - offset);
    const std::uint32_t second = bytes - first;
    if (second > 0 && (region2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;

    // Resized before the mutex is taken, so the allocation does not hold up the mixer.
    staging_.resize(bytes);
    {
        std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
        // The present samples are copied in so that bytes the caller leaves alone go back as they
        // were.
        std::memcpy(staging_.data(), voice_.store->bytes.data() + offset, first);
        if (second > 0) std::memcpy(staging_.data() + first, voice_.store->bytes.data(), second);
    }
    lock_offset_ = offset;
    locked_ = true;
    *region1 = staging_.data();
    *bytes1 = first;
    if (region2 != nullptr) *region2 = second > 0 ? staging_.data() + first : nullptr;
    if (bytes2 != nullptr) *bytes2 = second;
    return DS_OK;
}

// The data is taken from staging_, not through the pointers passed in; region2 is only tested for
// null. Both counts are cut to what was locked.
HRESULT SoundBuffer::Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2) {
    if (!locked_) return DSERR_INVALIDCALL;
    locked_ = false;
    const std::uint32_t size = static_cast<std::uint32_t>(voice_.store->bytes.size());
    const std::uint32_t first = std::min<std::uint32_t>(bytes1, static_cast<std::uint32_t>(staging_.size()));
    const std::uint32_t first_room = size - lock_offset_;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    std::memcpy(voice_.store->bytes.data() + lock_offset_, staging_.data(), std::min(first, first_room));
    // The second region goes to the start of the store only when the first ran exactly to its end.
    // For the 100 and 200 bytes locked at 900 of 1000, first_room is 100, so 200 bytes land at
    // offset 0.
    if (region2 != nullptr && bytes2 > 0 && first == first_room) {
        const std::uint32_t second =
            std::min<std::uint32_t>(bytes2, static_cast<std::uint32_t>(staging_.size()) - first);
        std::memcpy(voice_.store->bytes.data(), staging_.data() + first, second);
    }
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) {
    if (primary_) return DSERR_INVALIDCALL;
    const WAVEFORMATEX& f = voice_.store->format;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    // The position holds whole frames in its upper 32 bits and the fraction of a frame below.
    const std::uint32_t frame = static_cast<std::uint32_t>(voice_.position >> 32);
    const std::uint32_t hz = voice_.frequency ? voice_.frequency : f.nSamplesPerSec;
    // At 22050 Hz the lead is 330 frames, so with 1000 frames and play at 900 the write cursor
    // wraps to 230. A stopped voice has no lead, and both cursors agree.
    const std::uint32_t lead = voice_.playing ? hz * kWriteLeadMs / 1000 : 0;
    if (play != nullptr) *play = frame * f.nBlockAlign;
    if (write != nullptr) *write = ((frame + lead) % std::max<std::uint32_t>(1, voice_.store->frames)) * f.nBlockAlign;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(std::uint32_t offset) {
    if (primary_) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    if (offset >= voice_.store->bytes.size()) return DSERR_INVALIDPARAM;
    // Rounded down to a whole frame, with the fraction cleared: offset 7 with 4-byte frames gives
    // frame 1.
    voice_.position = static_cast<std::uint64_t>(offset / BlockAlign()) << 32;
    return DS_OK;
}

// A missing control flag is reported before the value is looked at, and a value out of range is
// refused, not clamped. SetPan follows the same order.
HRESULT SoundBuffer::SetVolume(std::int32_t volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME) || primary_) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    voice_.volume = volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(std::int32_t* volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME) || primary_) return DSERR_CONTROLUNAVAIL;
    if (volume == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    *volume = voice_.volume;
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(std::int32_t pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN) || primary_) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    voice_.pan = pan;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(std::int32_t* pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN) || primary_) return DSERR_CONTROLUNAVAIL;
    if (pan == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    *pan = voice_.pan;
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(std::uint32_t hz) {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || primary_) return DSERR_CONTROLUNAVAIL;
    // Zero lies below the minimum but is let through, as it brings back the store's own rate.
    if (hz != DSBFREQUENCY_ORIGINAL && (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    voice_.frequency = hz;
    return DS_OK;
}

// Answers the rate in effect, so after SetFrequency(0) the caller reads the store's rate and not
// 0.
HRESULT SoundBuffer::GetFrequency(std::uint32_t* hz) {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || primary_) return DSERR_CONTROLUNAVAIL;
    if (hz == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    *hz = voice_.frequency ? voice_.frequency : voice_.store->format.nSamplesPerSec;
    return DS_OK;
}

HRESULT SoundBuffer::Play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags) {
    if (primary_) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    // fresh is raised only when a stopped voice starts; a repeated Play leaves it and the position
    // alone. The reserved and priority arguments are ignored.
    if (!voice_.playing) {
        voice_.playing = true;
        voice_.fresh = true;
    }
    voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    if (primary_) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    if (voice_.playing) {
        // The tail is added before playing is cleared, so AddTail sees the voice as it last
        // played. A voice already stopped adds none.
        device_->GetMixer().AddTail(voice_);
        voice_.playing = false;
        voice_.fresh = true;
    }
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (!primary_) return DSERR_INVALIDCALL;
    if (format == nullptr || format->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    device_->primary_format_ = *format;
    return DS_OK;
}

HRESULT SoundBuffer::SetNotificationPositions(std::uint32_t count, const DSBPOSITIONNOTIFY* positions) {
    if (count > 0 && positions == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    if (voice_.playing) return DSERR_INVALIDCALL;
    const std::uint32_t size = static_cast<std::uint32_t>(voice_.store->bytes.size());
    // The whole list is checked before the old events are closed, so a bad entry leaves the
    // earlier notifications in force. A count of 0 passes and simply clears them.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (positions[i].hEventNotify == nullptr) return DSERR_INVALIDPARAM;
        if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= size) return DSERR_INVALIDPARAM;
    }
    CloseNotifyEvents();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (positions[i].dwOffset == DSBPN_OFFSETSTOP) continue;  // never reached by a ring
        // The voice holds its own duplicate of the event, which CloseNotifyEvents closes, so the
        // caller may close its handle. Offsets are kept in frames: byte 4410 with 2-byte frames
        // becomes frame 2205.
        Handle own = nullptr;
        if (!DuplicateHandle(positions[i].hEventNotify, &own)) return DSERR_INVALIDPARAM;
        voice_.notifies.push_back({positions[i].dwOffset / BlockAlign(), own});
    }
    return DS_OK;
}

// Call with the mixer's mutex held, or once the voice has left the mixer. Clearing the list keeps
// a handle from being closed twice.
void SoundBuffer::CloseNotifyEvents() {
    for (const Voice::Notify& n : voice_.notifies) CloseHandle(n.event);
    voice_.notifies.clear();
}

SoundBuffer* SoundBuffer::Duplicate() {
    auto* copy = new SoundBuffer(device_, voice_.store, flags_);
    // Locked only after the copy is built, since the constructor takes this same mutex, which is
    // not recursive. The copy is stopped until then, so it cannot sound with the default gain.
    // Position and notifications are not carried over.
    std::lock_guard<std::mutex> hold(device_->GetMixer().Mutex());
    copy->voice_.volume = voice_.volume;
    copy->voice_.pan = voice_.pan;
    copy->voice_.frequency = voice_.frequency;
    return copy;
}

}  // namespace platform::audio
