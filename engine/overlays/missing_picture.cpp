/*
 * Turns the path of an unreadable picture into an image that carries a message. One function words
 * the message and the other paints it, and they share only that string. Painting runs back to
 * front: red ground, white text cell, then black letters, so a changed order would cover the text.
 */
#include "engine/overlays/missing_picture.h"

#include "foundation/text/kr_string.h"
#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/base/string_helpers.h"
#include "framework/assets/sys_font.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/graphics.h"

namespace {

// The system's default text: a 12 point face at 96 dots per inch, black on
// an opaque white cell.
constexpr int kTextPoints = 12;
constexpr int kTextTop = 15;

}  // namespace

std::string MissingPictureText(const std::string& colourPath, const std::string& rootDir) {
    // With root "data/" and path "Data/a.png" the text ends in "a.png". An empty root gives the
    // whole path either way.
    const bool underRoot = KrString::StartsWithNoCase(colourPath, rootDir.c_str());
    return "File missing: " + (underRoot ? colourPath.substr(rootDir.size()) : colourPath);
}

std::unique_ptr<Pyxa::DDImage> MakeMissingPicture(Pyxa::DDInterface* display, const std::string& text) {
    auto image = std::make_unique<Pyxa::DDImage>(display);
    image->Create(kMissingPictureWidth, kMissingPictureHeight);
    image->GetBits();
    image->SetTransparencyFlags(false, false);
    image->FillRect(Pyxa::Rect(0, 0, kMissingPictureWidth, kMissingPictureHeight), Pyxa::Rgba(255, 0, 0), Pyxa::kDrawModeNormal);

    Pyxa::SysFont font("", nullptr, kTextPoints, Pyxa::SysFont::kAnsiCharSet);
    const std::wstring wide = Pyxa::NarrowToWide(text);
    Pyxa::Graphics g(image.get());
    g.SetFont(&font);
    g.SetColor(Pyxa::Rgba::White);
    g.FillRect(0, kTextTop, font.TextWidth(wide), font.GetHeight());
    g.SetColor(Pyxa::Rgba::Black);
    // DrawString takes the baseline, so adding the ascent puts the top of the text at the top of
    // the white cell.
    g.DrawString(wide, 0, kTextTop + font.GetAscent());
    return image;
}
