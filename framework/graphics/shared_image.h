#pragma once
// Counted handles to images that the application shares by file name, or to
// one unshared image.  The application owns the records in its shared-image
// table; a handle only counts.  Counts are plain ints: a record is never
// counted from two threads at once.

namespace Pyxa {

class DDImage;
class Image;

// One entry of the application's shared-image table.
struct SharedImageRecord {
    DDImage* image = nullptr;  // null until the application loads or creates it
    int refCount = 0;          // handles that point to the record
};

// Told when the last handle lets go of a record: the application sets its
// shared-image clean-up flag (which deletes nothing by itself).
class SharedImageCleanupListener {
public:
    virtual ~SharedImageCleanupListener() = default;
    virtual void RequestSharedImageCleanup() = 0;
};

// The application installs itself; none (the default) ignores the notice.
void SetSharedImageCleanupListener(SharedImageCleanupListener* listener);

class SharedImageHandle {
public:
    SharedImageHandle() = default;
    // Shares other's record and other's own-image pointer; never deletes it.
    SharedImageHandle(const SharedImageHandle& other);
    // Release.
    ~SharedImageHandle();
    // Release, then shares other's record; other's own image is not taken.
    SharedImageHandle& operator=(const SharedImageHandle& other);

    // Deletes the own image when ownsImage is set; drops the own image and
    // the record, counting the record down (tells the listener at 0).
    void Release();
    // Release, then counts the given record (never null).
    void Share(SharedImageRecord* record);
    // Release, then carries image instead of a shared one.
    void SetOwnImage(Image* image);

    // The own image, else the record's image, else null.
    Image* GetImage() const;
    // The record's image, or null without a record.
    DDImage* GetDDImage() const;

    SharedImageRecord* record = nullptr;
    Image* ownImage = nullptr;
    bool ownsImage = false;  // when set, Release deletes ownImage
};

}  // namespace Pyxa
