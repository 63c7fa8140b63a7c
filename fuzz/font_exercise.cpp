/*
 * Measures and draws one fixed text, with a letter outside ASCII, on a small in-memory canvas at
 * each pairing of two scales and two point sizes; the settings are made on the caller's font,
 * which keeps the last pair, 2.5 and 12.
 */
#include "fuzz/font_exercise.h"

#include <string>

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/assets/image_font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"

namespace fuzz {

// Draws and measures the font the way text widgets do.
void ExerciseFont(Pyxa::ImageFont& font) {
    Pyxa::MemoryImage canvas;
    canvas.Create(64, 32);
    Pyxa::Graphics g(&canvas);
    const std::wstring text = L"AVB Cab\x00E9!";
    for (double scale : {1.0, 2.5}) {
        font.SetScale(scale);
        for (int pointSize : {0, 12}) {
            font.SetPointSize(pointSize);
            font.TextWidth(text);
            font.DrawText(&g, 2, 20, text, Pyxa::Rgba(255, 255, 255, 255), Pyxa::Rect(0, 0, 64, 32));
        }
    }
}

}  // namespace fuzz
