#pragma once
// Rectangles written as text in data files: "left, top, right, bottom",
// optionally in brackets, each value an integer expression.

#include <string>

#include "foundation/math/kr_rect.h"

// Blanks and line breaks around the text and one pair of enclosing brackets
// are dropped; the first four comma-separated pieces, trimmed and evaluated
// as integer expressions, give left, top, right and bottom.  Missing pieces
// give 0 ("1+1,2" is {2, 2, 0, 0}).
KrRect ParseRect(const std::string& text);
