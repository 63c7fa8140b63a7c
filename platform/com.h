#pragma once
// The small object model shared by the DirectX stand-ins: 32-bit result codes,
// interface identifiers and the counted-reference base every object answers to.
//
// Result codes follow the usual convention: negative values are failures.
// Reference counts are atomic, because images (and so surfaces) are created
// and released on the loading thread while the main thread draws.

#include <atomic>
#include <cstdint>

using HRESULT = std::int32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Builds a failure code from its unsigned 32-bit spelling (0x8xxxxxxx).
constexpr HRESULT ResultFromBits(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = ResultFromBits(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = ResultFromBits(0x80004002u);
inline constexpr HRESULT E_POINTER = ResultFromBits(0x80004003u);
inline constexpr HRESULT E_FAIL = ResultFromBits(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = ResultFromBits(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = ResultFromBits(0x80070057u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = ResultFromBits(0x800401F0u);

// An interface identifier.  Our identifiers are our own distinct tags.
struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;

// Base of every stand-in interface.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

namespace platform {

// Releases the object's reference, when there is one, and forgets it.
template <typename T>
void ReleaseAndClear(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// An atomic reference count; the object deletes itself when it reaches zero.
class RefCount {
public:
    std::uint32_t Add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Returns the count left; 0 means the caller must delete the object.
    std::uint32_t Drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    std::uint32_t Get() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> count_{1};
};

}  // namespace platform
