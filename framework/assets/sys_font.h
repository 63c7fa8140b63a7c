#pragma once
// The font made from an installed typeface: metrics, widths and text drawing
// through the platform's system-font text (platform/dd_text.h).  Text goes
// straight onto a display image's surface when the destination has one;
// any other destination gets the text as an image with alpha, rendered on
// white and on black and combined.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/font.h"

namespace platform::ddraw {
class TextFont;
}

namespace Pyxa {

// What a system font needs of the application: the vertical dots per inch of
// its window's device.  Measuring and drawing need no window here.
class SysFontHost {
public:
    virtual ~SysFontHost() = default;
    virtual int WindowDpiY() const = 0;
};

class SysFont : public Font {
public:
    // The creation record of a font: its pixel height (negative: character
    // height), weight and style, character set and face name.
    struct LogicalFont {
        int height = 0;
        int weight = kNormalWeight;
        bool italic = false;
        bool underline = false;
        int charSet = kAnsiCharSet;
        std::string faceName;
    };
    static constexpr int kNormalWeight = 400;
    static constexpr int kBoldWeight = 700;
    static constexpr int kAnsiCharSet = 0;
    static constexpr int kResourceDpi = 96;

    // Normal weight, upright, not underlined; the point size is converted
    // with the application window's vertical resolution (96 dots per inch
    // when application is null).  The face stands in for any name that is
    // not installed; the character set is kept in the record only.
    SysFont(const std::string& faceName, SysFontHost* application, int pointSize, int charSet);
    // The resource manager's form: ANSI characters at 96 dots per inch, no
    // application.  Weight, italic and underline are kept in the record; the
    // glyphs are drawn in the face's regular style.
    SysFont(int pointSize, const std::string& faceName, bool bold, bool italic, bool underline);
    ~SysFont() override;

    int TextWidth(const std::wstring& text) override;
    // Onto a display image with a surface: the text goes on the surface,
    // limited to clip, and the surface becomes the only copy of the pixels.
    // Elsewhere: the text as an image with alpha, drawn through g.
    void DrawText(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour,
                  const Rect& clip) override;
    // The same face, size and style; shadow and doubled are not copied.
    Font* Clone() override;

    const LogicalFont& GetLogicalFont() const { return logicalFont; }
    SysFontHost* GetApplication() const { return application; }

    // -(pointSize x dpi / 72), the division rounded half away from zero.
    static int CharacterHeight(int pointSize, int dpi);
    // One pixel of text rendered on white (onWhite) and on black (onBlack),
    // both 0x..RRGGBB, as 0xAARRGGBB with the text colour's alpha.
    static uint32_t CombineRenderings(uint32_t onWhite, uint32_t onBlack);

    bool shadow = false;   // black text one pixel right and down first
    bool doubled = false;  // every pass again one pixel to the right

private:
    SysFont(const LogicalFont& logical, SysFontHost* application);
    void Open();
    bool DrawOnSurface(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour,
                       const Rect& clip);
    void DrawThroughImage(Graphics* g, int x, int y, const std::wstring& text, const Rgba& colour);

    LogicalFont logicalFont;
    SysFontHost* application = nullptr;  // not owned; null for the resource manager's form
    std::unique_ptr<platform::ddraw::TextFont> font;
};

}  // namespace Pyxa
