#pragma once
// The picture shown in place of an image file that cannot be read: 400 x 50
// opaque red with "File missing: " and the path (relative to the root
// folder when it lies under it) in the system's default text, black on
// white, at (0, 15).

#include <memory>
#include <string>

namespace Pyxa {
class DDImage;
class DDInterface;
}  // namespace Pyxa

constexpr int kMissingPictureWidth = 400;
constexpr int kMissingPictureHeight = 50;

// The text shown: "File missing: " + path, the root folder cut from its
// start only when the path really starts with it (letter case ignored).
std::string MissingPictureText(const std::string& colourPath, const std::string& rootDir);

std::unique_ptr<Pyxa::DDImage> MakeMissingPicture(Pyxa::DDInterface* display, const std::string& text);
