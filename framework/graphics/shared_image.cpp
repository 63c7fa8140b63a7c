/*
 * Keeps the count of handles on each shared record and deletes an image that a handle owns. Share
 * and assignment raise the new count before Release lowers the old one, and Release alone lowers
 * counts and notifies the listener.
 */
#include "framework/graphics/shared_image.h"

#include "framework/graphics/dd_image.h"

namespace Pyxa {

namespace {

SharedImageCleanupListener* g_cleanupListener = nullptr;

}  // namespace

void SetSharedImageCleanupListener(SharedImageCleanupListener* listener) { g_cleanupListener = listener; }

SharedImageHandle::SharedImageHandle(const SharedImageHandle& other)
    : record(other.record), ownImage(other.ownImage), ownsImage(false) {
    if (record) ++record->refCount;
}

SharedImageHandle::~SharedImageHandle() { Release(); }

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other) {
    if (this == &other) return *this;
    SharedImageRecord* shared = other.record;
    if (shared) ++shared->refCount;  // counted first, so releasing our own hold cannot drop it to 0
    Release();
    record = shared;
    return *this;
}

// ownsImage is left as it was, so it also applies to the next own image set.
void SharedImageHandle::Release() {
    if (ownsImage && ownImage) delete ownImage;
    ownImage = nullptr;
    if (record) {
        if (--record->refCount == 0 && g_cleanupListener) g_cleanupListener->RequestSharedImageCleanup();
        record = nullptr;
    }
}

void SharedImageHandle::Share(SharedImageRecord* shared) {
    // Sharing the record already held goes from 1 to 2 and back to 1, without a false clean-up
    // request.
    if (shared) ++shared->refCount;
    Release();
    record = shared;
}

void SharedImageHandle::SetOwnImage(Image* image) {
    Release();
    ownImage = image;
}

Image* SharedImageHandle::GetImage() const {
    if (ownImage) return ownImage;
    if (record) return record->image;
    return nullptr;
}

DDImage* SharedImageHandle::GetDDImage() const { return record ? record->image : nullptr; }

}  // namespace Pyxa
