#pragma once
// What a memory image needs of the application that owns it: the image set it
// registers in, the display's pixel format and 3D state, and the 3D path's
// texture copies of its pixels.  The application implements it; tests use a
// double.

namespace Pyxa {

class MemoryImage;
class NativeDisplay;

class ImageHost {
public:
    virtual ~ImageHost() = default;

    // The application's image set (locked by the display).  Removal also
    // frees the image's texture data.
    virtual void RegisterImage(MemoryImage* image) = 0;
    virtual void UnregisterImage(MemoryImage* image) = 0;

    // Frees the image's texture data on the 3D path.
    virtual void ReleaseTextures(MemoryImage* image) = 0;

    // The display's pixel format, or null while there is no display.
    virtual const NativeDisplay* GetDisplay() const = 0;
    // True while the display draws through hardware 3D.
    virtual bool IsHardware3DOn() const = 0;

    // Rebuilds the image's 32-bit pixels (already allocated) from its texture
    // data; false when there is none or it is stale.
    virtual bool ReadBitsFromTextures(MemoryImage* image) = 0;
    // True when the image's texture data holds its current pixels, so that the
    // 32-bit copy may be dropped.
    virtual bool TextureHoldsPixels(const MemoryImage* image) const = 0;
};

// The application that memory images built without one bind to; null until
// the application sets itself.
ImageHost* GetDefaultImageHost();
void SetDefaultImageHost(ImageHost* host);

}  // namespace Pyxa
