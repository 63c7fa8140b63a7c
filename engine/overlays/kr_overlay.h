#pragma once
// The engine's retained display objects.  An overlay holds a shared image,
// the part of it to show, a screen position, a layer (0..31) and a parallax
// plane (0..479), and its drawing attributes: tint, transparency, scale,
// rotation, mirroring, clipping, additive mode and point transforms.
//
// Showing an overlay enters it in one global display table; DrawAll draws
// every shown overlay once per frame, plane 479 first and plane 0 last,
// within a plane layer 31 first and layer 0 last, within a layer in the
// order shown.  Showing and hiding are ignored while DrawAll runs.
//
// Main thread only: the display table, the overlay registry, the plane
// offsets and the screen shake are unguarded globals.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/overlays/pixel_op.h"
#include "foundation/threads/kr_event.h"
#include "foundation/math/kr_rect.h"
#include "foundation/files/refs.h"

namespace Pyxa {
class DDImage;
class Graphics;
class MemoryImage;
}  // namespace Pyxa

// The root of every display object.
class OXGOBJ {
public:
    virtual ~OXGOBJ() = default;
    virtual void Draw(Pyxa::Graphics& g) = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool IsEnabled() = 0;
    virtual bool HasImage() = 0;
    virtual bool IsSprite() { return false; }
};

class KrOverlay : public OXGOBJ, public KrEvent {
public:
    static constexpr int kLayers = 32;
    static constexpr int kPlanes = 480;
    // The layer most engine objects use, furthest back.
    static constexpr int kBackLayer = 31;
    static constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
    // The red, green and blue of a tint that leaves colours as they are.
    static constexpr std::uint32_t kWhiteRgb = 0xFFFFFFu;

    // The shared holder of an overlay's image; copies of an overlay share it,
    // so a whole family of overlays shows one image loaded once.
    class DDImage : public REFS {
    public:
        DDImage();
        ~DDImage() override;
        // Loads through the engine picture path (either name may be null).
        // Both null: nothing, false.  Otherwise the old image goes; a loaded
        // image with at most 256 colours is palettised and the answer is
        // true; a file that cannot be read gives the missing-file
        // placeholder and false.
        bool Load(const char* colourName, const char* alphaName);
        // The image says it has an alpha channel or translucent pixels.
        bool HasTransparency() const;
        Pyxa::DDImage* Get() const { return image.get(); }

        std::unique_ptr<Pyxa::DDImage> image;
    };
    // The holder of the off-screen overlay that transformed pixels are drawn into.
    using ScratchHolder = AUTO_PTR<KrOverlay>;

    // Not shown, enabled, plane 0, position (0, 0), opaque white tint.  A
    // layer outside 0..31 becomes the nearest of 0 and 31.
    explicit KrOverlay(int layer);
    // A new overlay with the source's attributes (CopyAttributes) and hit
    // alpha threshold.  The layer is not copied: the copy is on layer 31,
    // like a fresh engine object; position, clip, scroll flag and name keep
    // their defaults too.
    KrOverlay(const KrOverlay& source);
    KrOverlay& operator=(const KrOverlay&) = delete;
    // Hides the overlay (also during DrawAll) and leaves the registry.
    ~KrOverlay() override;

    // Shares the source's holders and copies enabled, mirrored, scale
    // factors, angle, tint, additive, image size and source rectangle (not
    // the scaled flag).
    void CopyAttributes(const KrOverlay& source);

    // --- Virtual operations
    void Draw(Pyxa::Graphics& g) override;
    void Enable() override { enabled_ = true; }
    void Disable() override { enabled_ = false; }
    bool IsEnabled() override { return enabled_; }
    bool HasImage() override;
    virtual float GetXf() { return 0.0f; }
    virtual float GetYf() { return 0.0f; }
    // Told after the screen position changed by (dx, dy).
    virtual void OnMove(int dx, int dy) {}
    virtual void OnPlaneChanged() {}
    virtual void OnLayerChanged() {}
    virtual void Show();
    virtual void Hide();
    virtual void AddFloatX(int dx) {}
    virtual void OnPlaneScroll(float dx, float dy);
    virtual void SetAngle(int thousandths) { angle_ = thousandths; }
    // The scaled flag is cleared only when both lie within 0.001 of 1.
    virtual void SetScale(double x, double y);
    // 0..100 (else ignored): tint alpha 255 - percent x 255 / 100.
    virtual void SetTransparency(int percent);

    // --- Display
    // 0..31 and different: re-shown in the new layer, dimmed for it.  Called
    // while DrawAll runs (from a Draw), the overlay answers the new layer at
    // once and moves to its new place in the drawing order when the draw ends.
    void SetLayer(int layer);
    int GetLayer() const { return layer_; }
    // 0..479 and different: re-shown in the new plane; OnPlaneChanged is told.
    // During DrawAll the move in the drawing order waits as for SetLayer.
    void SetPlane(int plane);
    int GetPlane() const { return plane_; }
    bool IsShown() const { return shown_; }
    // Shows the overlay again when it was shown before (SetLayer's guard).
    void RestoreShown(bool wasShown);

    // --- Position: screen position = stored position + plane offset when
    // the overlay scrolls with its plane.
    void SetPos(int x, int y);
    int GetX() const;
    int GetY() const;
    KrPoint GetPos() const { return KrPoint{GetX(), GetY()}; }
    void MoveBy(int dx, int dy) { SetPos(GetX() + dx, GetY() + dy); }
    void SetCenter(int x, int y);
    int GetCenterX() const { return GetX() + ScaledWidth() / 2; }
    int GetCenterY() const { return GetY() + ScaledHeight() / 2; }
    KrPoint GetCenter() const { return KrPoint{GetCenterX(), GetCenterY()}; }
    int ScaledWidth() const;
    int ScaledHeight() const;
    KrRect GetRect() const;
    bool IsOffScreen() const;
    void SetScrollsWithPlane(bool on) { scrollsWithPlane_ = on; }
    bool ScrollsWithPlane() const { return scrollsWithPlane_; }

    // Alignment in r; all zeros means the whole screen.
    void CenterIn(const KrRect& r = KrRect{});
    void AlignTopLeft(const KrRect& r = KrRect{});
    void AlignTopRight(const KrRect& r = KrRect{});
    void AlignBottomLeft(const KrRect& r = KrRect{});
    void AlignBottomRight(const KrRect& r = KrRect{});
    void AlignTopCenter(const KrRect& r = KrRect{});
    void AlignBottomCenter(const KrRect& r = KrRect{});
    void AlignLeftCenter(const KrRect& r = KrRect{});
    void AlignRightCenter(const KrRect& r = KrRect{});
    void CenterOnOverlay(const KrOverlay& other) { CenterIn(other.GetRect()); }

    // --- Attributes
    void SetUniformScale(double s) { SetScale(s, s); }
    double GetScaleX() const { return scaleX_; }
    double GetScaleY() const { return scaleY_; }
    bool IsScaled() const { return scaled_; }
    int GetAngle() const { return angle_; }
    void SetOpacity(int percent);
    // Each of red, green, blue becomes (100 - percent) x 255 / 100.
    void SetDarkness(int percent);
    void SetTint(std::uint32_t argb) { tint_ = argb; }
    std::uint32_t GetTint() const { return tint_; }
    void SetMirrored(bool on) { mirrored_ = on; }
    bool IsMirrored() const { return mirrored_; }
    void SetAdditive(bool on) { additive_ = on; }
    bool IsAdditive() const { return additive_; }
    // Any non-zero coordinate: own clip on with r; all zeros: own clip off.
    void SetClipRect(const KrRect& r);
    bool HasOwnClip() const { return ownClip_; }
    const KrRect& GetClipRect() const { return clipRect_; }
    void SetClipToVisibleArea(bool on) { clipToVisible_ = on; }
    bool ClipsToVisibleArea() const { return clipToVisible_; }
    void SetName(const std::string& name) { name_ = name; }
    std::string GetName() const { return name_; }
    void SetHitAlphaThreshold(std::uint8_t t) { hitAlphaThreshold_ = t; }
    std::uint8_t GetHitAlphaThreshold() const { return hitAlphaThreshold_; }
    bool IsImageMissing() const { return imageMissing_; }
    int GetImageWidth() const { return imageWidth_; }
    int GetImageHeight() const { return imageHeight_; }
    const KrRect& GetSourceRect() const { return source_; }
    KrTransformList& Transforms() { return transforms_; }
    KrLightingEffectList& Lighting() { return lighting_; }

    // --- Images
    // A blank image of width x height in slot (the old one goes), pixels
    // created, flagged as without translucency and with alpha as asked.
    static bool CreateBlankImage(std::unique_ptr<Pyxa::DDImage>& slot, int width, int height, bool withAlpha);
    // Ignored for a non-positive size.  With pixels the shared holder gets a
    // blank image; without, the overlay takes a new empty holder.  Image
    // size and source rectangle become the size; the overlay is enabled.
    void CreateImage(int width, int height, bool withPixels = true, bool withAlpha = true);
    // Leaves the shared holder for a new, empty one.
    void AttachNewImage();
    // Loads into the shared holder (empty names count as absent), flags a
    // placeholder as missing, and takes the image's size as source rectangle.
    bool LoadImage(const std::string& colourName, const std::string& alphaName = std::string());
    // A copy of the other's pixels in the shared holder, with its image
    // size, source rectangle, mirroring, angle and scale factors.
    void CopyImageFrom(const KrOverlay& other);
    // colour: red in the low byte, then green, then blue.  Fills the whole
    // image with it, keeping the alpha channel; makes an image without alpha
    // of the image size first when there is none.
    void Fill(std::uint32_t colour);
    // Makes the pixels available in memory, unless the hardware 3D path runs.
    void PrepareImageBits();
    // The framework image, or null.
    Pyxa::DDImage* GetImage() const;
    bool HasTransparency() const;
    SMARTPTR<DDImage> GetImageHolder() const { return image_; }

    // --- Drawing and hit testing
    // src of the image at the overlay's screen position.
    void DrawPart(Pyxa::Graphics& g, const KrRect& src);
    // Enabled, with an image, src starting inside and no larger than the image.
    void DrawPartAt(Pyxa::Graphics& g, const KrRect& src, int x, int y);
    // Unless the image is missing (a placeholder always shows whole).
    void SetSourceRect(const KrRect& r);
    // What a draw sets up around its framework call, for callers that draw
    // many overlays' worth in one batch: BeginDrawClip sets g's clip as a
    // draw of this overlay does and gives the area; EndDrawClip leaves g's
    // clip as that draw leaves it.
    KrRect BeginDrawClip(Pyxa::Graphics& g) const;
    static void EndDrawClip(Pyxa::Graphics& g, const KrRect& area);
    // The radians a draw turns an angle in thousandths of a degree into.
    static double ThousandthsToRadians(int thousandths);
    // Pixel-exact: inside GetRect, the own clip and visible area, and the
    // pixel's alpha at least threshold.
    bool HitTest(KrPoint p, std::uint8_t threshold);
    bool IsMouseOver();

    // Pixels of source's image into destination's image.  Mode 0 copies,
    // 1 copies pixels whose alpha is not 0, 2 blends by source alpha.  A
    // larger destination rectangle stretches through the framework.
    static void Compose(int mode, const KrRect& destRect, KrOverlay& destination, KrOverlay& source,
                        const KrRect& srcRect);
    static void ComposeAt(const KrRect& srcRect, int x, int y, KrOverlay& destination, KrOverlay& source, int mode);

    // --- Sliced frames: a vertical strip from "States/INTRO/popup" built
    // at the given height into this overlay's image.
    void MakePopupFrame(int height);

    // --- The whole display
    static void DrawAll(Pyxa::Graphics& g);
    static void DimLayersBehind(int layer, int percent);
    static void ScrollPlanes(int dx, int dy);
    // Starts the global shake: count steps of (dx, dy) pairs (1..50), one
    // every period milliseconds, played once.
    static void StartScreenShake(const std::int32_t (*steps)[2], int count, std::uint32_t period);
    // The draw step's shake advance, once per frame before DrawAll.
    static void StepScreenShake();
    static KrPoint ScreenShakeOffset();
    // Every overlay lets go of its image holder (engine shutdown).
    static void DropAllImages();
    static int LiveOverlayCount();
    static int ActivePlaneCount();
    // Red, green and blue the overlay being drawn by DrawAll tints nested
    // draws with; white (0xFFFFFF) outside DrawAll.
    static std::uint32_t CurrentDrawTint();
    // The plane's integer scroll offset.
    static KrPoint PlaneOffset(int plane);
    // Back to a fresh display: no dimming, planes unscrolled, no shake.
    static void ResetDisplayState();

private:
    friend class OverlayDisplay;
    friend class OverlayRegistry;

    // Draw under the overlay's clip at (x, y) + shake with source src.
    void DrawClipped(Pyxa::Graphics& g, int x, int y, const KrRect& src);
    void DrawIntegerPath(Pyxa::Graphics& g, int x, int y, const KrRect& src);
    void DrawFull(Pyxa::Graphics& g, std::uint32_t colour, int x, int y, const KrRect& src);
    void DrawThroughTransforms(Pyxa::Graphics& g, KrTransform& op);
    void Resample(KrOverlay& scratch, const KrRect& dest, const KrRect& src, KrTransform& op);
    KrOverlay& PrepareScratch(int width, int height);
    // The clip rectangle of a draw or stretched compose: the game area, or
    // the own clip, cut to the visible area when asked.
    KrRect ClipArea() const;
    void ApplyDimming();
    void MoveInTable(int KrOverlay::*field, int value, void (KrOverlay::*told)());
    void AlignAt(int x, int y) { SetPos(x, y); }

    // Display and registry links (intrusive, constant-time removal).
    KrOverlay* displayPrev_ = nullptr;
    KrOverlay* displayNext_ = nullptr;
    // The (plane, layer) list the overlay is linked in while shown.  A plane
    // or layer changed while DrawAll runs differs from it until the draw
    // ends and relinks the overlay (relinkPending_ until then).
    int listedPlane_ = 0;
    int listedLayer_ = 0;
    bool relinkPending_ = false;
    KrOverlay* registryPrev_ = nullptr;
    KrOverlay* registryNext_ = nullptr;

    SMARTPTR<DDImage> image_;
    SMARTPTR<ScratchHolder> scratch_;
    int layer_;
    int x_ = 0;
    int y_ = 0;
    int plane_ = 0;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    KrRect source_;
    bool mirrored_ = false;
    int angle_ = 0;
    bool scaled_ = false;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    bool clipToVisible_ = false;
    bool ownClip_ = false;
    KrRect clipRect_;
    bool additive_ = false;
    std::uint32_t tint_ = kOpaqueWhite;
    KrTransformList transforms_;
    KrLightingEffectList lighting_;
    bool shown_ = false;
    bool enabled_ = true;
    bool scrollsWithPlane_ = true;
    bool imageMissing_ = false;
    std::uint8_t hitAlphaThreshold_ = 1;
    std::string name_;
};
