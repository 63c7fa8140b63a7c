#pragma once
// A button of any width, built per look from a left, a centre and a right
// picture: the centre piece repeats as often as needed to reach the width.

#include <array>
#include <memory>
#include <string>

#include "engine/widgets/kr_button.h"

class KrSizeableButton : public KrButton {
public:
    static constexpr int kMaxStates = 5;

    explicit KrSizeableButton(const std::string& name = std::string());

    // image "base.ext" (blanks around base trimmed, "png" when ext is
    // empty): look i of 1..TileCount(flags) loads "base_left_i.ext",
    // "base_center_i.ext" and "base_right_i.ext"; then SetWidth(width).
    void Create(const std::string& imageName, int width, int flags);
    // Builds the strip: left part, as many whole centre pieces as reach
    // width (none when the parts alone are wider, or the centre is empty),
    // right part; never narrower than asked when the request exceeds the
    // two ends.
    void SetWidth(int width);
    // The button copy plus a copy of every used part.
    void CopyFrom(KrSizeableButton& button);

    KrOverlay& LeftPart(int look) { return *left_[static_cast<size_t>(look)]; }
    KrOverlay& CenterPart(int look) { return *center_[static_cast<size_t>(look)]; }
    KrOverlay& RightPart(int look) { return *right_[static_cast<size_t>(look)]; }

private:
    using Parts = std::array<std::unique_ptr<KrOverlay>, kMaxStates>;
    Parts left_;
    Parts center_;
    Parts right_;
};
