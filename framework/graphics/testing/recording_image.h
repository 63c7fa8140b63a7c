/*
 * Turns drawing calls on an image into a list of RecordedCall entries, one for each call, in the
 * order they arrive. The overrides share a few private helpers that all append through Add and
 * then fill in the remaining fields of the new entry through a reference. A test compares whole
 * sequences as text through Log, or reads single fields from calls where the text leaves them out.
 * Entries stay until Clear, so a test that checks one step at a time clears between steps.
 */
#pragma once
// Test double: an image that records every drawing operation it receives,
// with its arguments, and draws nothing.  Header only, for any test that
// links the graphics library.

#include <cstdio>
#include <string>
#include <vector>

#include "framework/graphics/image.h"

namespace Pyxa::testing {

// One recorded operation.  Fields an operation does not take keep their
// defaults; ToString shows only the ones it takes.
struct RecordedCall {
    std::string op;              // the operation's name, e.g. "Blt"
    // Only the address is kept. The record does not own the image, so a test must keep the image
    // alive if it wants to look inside it.
    Image* source = nullptr;     // source or texture image
    Rect rect;                   // FillRect / DrawRect / ClearRect rectangle; stretch destination
    Rect src;                    // source rectangle
    Rect clip;                   // clip rectangle of the operations that take one
    Rgba colour;
    int mode = 0;
    // Both int and float arguments convert to double without loss, so tests can compare these with
    // exact equality. FillPoly3D and BltTexturedTriangles store their offset here.
    double x = 0, y = 0;         // position (ints stored exactly)
    double x2 = 0, y2 = 0;       // line end point
    double w = 0, h = 0;         // BltStretchedRotated size
    double angle = 0;
    double centreX = 0, centreY = 0;
    // Holds fast for the two stretch operations and blend for BltTransformed and
    // BltTexturedTriangles, so its meaning depends on op.
    bool flag = false;           // fast / blend
    int count = 0;               // spans, triangles, polygon corners

    static std::string R(const Rect& r) {
        return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
               std::to_string(r.height) + ")";
    }
    static std::string N(double v) {
        char buf[32];
        // %g drops trailing zeros, so an int 5 and a float 5.0 both print as "5", and 2.5 prints
        // as "2.5". It keeps six significant digits, so 1234567 becomes "1.23457e+06"; compare the
        // fields when finer differences matter. The longest results are far shorter than the
        // buffer.
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    static std::string C(const Rgba& c) {
        return "rgba(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
               std::to_string(c.alpha) + ")";
    }

    // Compact text: "FillRect (1,2,3,4)", "Blt 5,6 src (0,0,3,3)",
    // "StretchBlt (0,0,8,8) src (0,0,4,4)", ...  Colour, mode, clip and the
    // rest are left out; tests read those fields directly.
    std::string ToString() const {
        // The text is chosen by comparing op with the exact names the overrides pass to Add.
        // Renaming an operation in one place only would send it to the count form at the end.
        if (op == "FillRect" || op == "DrawRect" || op == "ClearRect") return op + " " + R(rect);
        // Angle, centre and stretched size are not in this text, so two BltRotated calls that
        // differ only in angle give equal strings.
        if (op == "Blt" || op == "BltMirror" || op == "BltSubpixel" || op == "BltRotated" ||
            op == "BltStretchedRotated" || op == "BltMirrorRotated" || op == "BltMirrorStretchedRotated" ||
            op == "BltTransformed")
            return op + " " + N(x) + "," + N(y) + " src " + R(src);
        if (op == "StretchBlt" || op == "StretchBltMirror") return op + " " + R(rect) + " src " + R(src);
        // Start and end are joined by a dash: a line from (0,0) to (10,5) reads "DrawLine
        // 0,0-10,5", and an end x of -3 gives a double dash.
        if (op == "DrawLine" || op == "DrawLineAA")
            return op + " " + N(x) + "," + N(y) + "-" + N(x2) + "," + N(y2);
        // What remains are the operations that take a number of items: three spans read "FillSpans
        // x3". An operation name not listed above also ends here, with "x0" if it never set count.
        return op + " x" + std::to_string(count);
    }
};

class RecordingImage : public Image {
public:
    // Sets only the size, for code that asks the image how big it is; no pixel storage is set up
    // here.
    RecordingImage(int w = 0, int h = 0) {
        width = w;
        height = h;
    }

    std::vector<RecordedCall> calls;

    // The ToString of every call, in order.
    std::vector<std::string> Log() const {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls) out.push_back(c.ToString());
        return out;
    }
    void Clear() { calls.clear(); }

    // The corner points and extra are not recorded, only how many points there were. The result is
    // false whatever the arguments.
    bool FillPoly3D(const PolyPoint* points, int count, const Rect& clip, const Rgba& colour, int mode, int offsetX,
                    int offsetY, int extra) override {
        RecordedCall& c = Add("FillPoly3D", colour, mode);
        c.count = count;
        c.clip = clip;
        c.x = offsetX;
        c.y = offsetY;
        return false;
    }
    void FillRect(const Rect& rect, const Rgba& colour, int mode) override { Add("FillRect", colour, mode).rect = rect; }
    void DrawRect(const Rect& rect, const Rgba& colour, int mode) override { Add("DrawRect", colour, mode).rect = rect; }
    // Takes neither colour nor mode, so the record gets a default Rgba and mode 0.
    void ClearRect(const Rect& rect) override { Add("ClearRect", Rgba(), 0).rect = rect; }
    void DrawLine(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) override {
        Line("DrawLine", startX, startY, endX, endY, colour, mode);
    }
    void DrawLineAA(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) override {
        Line("DrawLineAA", startX, startY, endX, endY, colour, mode);
    }
    // The spans are never read, only counted. A test that needs their positions cannot get them
    // from the record.
    void FillSpans(const Span* spans, int count, const Rgba& colour, int mode) override {
        Add("FillSpans", colour, mode).count = count;
    }
    // The coverage buffer and its placement are dropped, so the record differs from a FillSpans
    // one only in its name.
    void FillSpansWithCoverage(const Span* spans, int count, const Rgba& colour, int mode, const uint8_t* coverage,
                               int coverageX, int coverageY, int coverageRowLength, int coverageHeight) override {
        Add("FillSpansWithCoverage", colour, mode).count = count;
    }
    // This operation has no clip argument, so an empty-argument Rect stands in and the clip field
    // says nothing about it.
    void Blt(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) override {
        Blit("Blt", source, x, y, src, Rect(), colour, mode);
    }
    void BltSubpixel(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                     int mode) override {
        Blit("BltSubpixel", source, x, y, src, clip, colour, mode);
    }
    void BltRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour, int mode,
                    double angle, float centreX, float centreY) override {
        Rotation(Blit("BltRotated", source, x, y, src, clip, colour, mode), angle, centreX, centreY);
    }
    void BltStretchedRotated(Image* source, float x, float y, const Rect& src, float w, float h, const Rect& clip,
                             const Rgba& colour, int mode, double angle, int centreX, int centreY) override {
        // The reference stays good through the next lines because Rotation only assigns fields and
        // appends nothing to calls.
        RecordedCall& c = Blit("BltStretchedRotated", source, x, y, src, clip, colour, mode);
        c.w = w;
        c.h = h;
        Rotation(c, angle, centreX, centreY);
    }
    void BltMirrorRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                          int mode, double angle, int centreX, int centreY) override {
        Rotation(Blit("BltMirrorRotated", source, x, y, src, clip, colour, mode), angle, centreX, centreY);
    }
    void BltMirrorStretchedRotated(Image* source, float x, float y, const Rect& src, float w, float h,
                                   const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                   int centreY) override {
        RecordedCall& c = Blit("BltMirrorStretchedRotated", source, x, y, src, clip, colour, mode);
        c.w = w;
        c.h = h;
        Rotation(c, angle, centreX, centreY);
    }
    void StretchBlt(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour, int mode,
                    bool fast) override {
        Stretch("StretchBlt", source, dest, src, clip, colour, mode, fast);
    }
    // The matrix is not recorded; only the position, rectangles, colour, mode and blend can be
    // checked.
    void BltTransformed(Image* source, float x, float y, const Matrix3& transform, const Rect& clip,
                        const Rgba& colour, int mode, const Rect& src, bool blend) override {
        Blit("BltTransformed", source, x, y, src, clip, colour, mode).flag = blend;
    }
    // The triangles pointer is not followed, so vertex data cannot be checked afterwards and the
    // count is taken as given.
    void BltTexturedTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                              const Rgba& colour, int mode, float offsetX, float offsetY, bool blend) override {
        RecordedCall& c = Add("BltTexturedTriangles", colour, mode);
        c.source = texture;
        c.count = count;
        c.clip = clip;
        c.x = offsetX;
        c.y = offsetY;
        c.flag = blend;
    }
    void BltMirror(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) override {
        Blit("BltMirror", source, x, y, src, Rect(), colour, mode);
    }
    void StretchBltMirror(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                          int mode, bool fast) override {
        Stretch("StretchBltMirror", source, dest, src, clip, colour, mode, fast);
    }

private:
    // Every record is made here, which keeps calls in the order of arrival. The reference points
    // into the vector, so it must be used before the next Add or Clear: growing the vector can
    // move its elements.
    RecordedCall& Add(const char* op, const Rgba& colour, int mode) {
        RecordedCall c;
        c.op = op;
        c.colour = colour;
        c.mode = mode;
        calls.push_back(c);
        return calls.back();
    }
    // Returns the entry so that callers can add what is special to them, such as size, rotation or
    // the blend flag, without appending a second record.
    RecordedCall& Blit(const char* op, Image* source, double x, double y, const Rect& src, const Rect& clip,
                       const Rgba& colour, int mode) {
        RecordedCall& c = Add(op, colour, mode);
        c.source = source;
        c.x = x;
        c.y = y;
        c.src = src;
        c.clip = clip;
        return c;
    }
    // The destination goes into rect, not into x and y, which stay 0 for stretches; ToString
    // relies on this.
    void Stretch(const char* op, Image* source, const Rect& dest, const Rect& src, const Rect& clip,
                 const Rgba& colour, int mode, bool fast) {
        RecordedCall& c = Add(op, colour, mode);
        c.source = source;
        c.rect = dest;
        c.src = src;
        c.clip = clip;
        c.flag = fast;
    }
    void Line(const char* op, double x1, double y1, double x2, double y2, const Rgba& colour, int mode) {
        RecordedCall& c = Add(op, colour, mode);
        c.x = x1;
        c.y = y1;
        c.x2 = x2;
        c.y2 = y2;
    }
    // Integer and float centres both arrive as double, so one helper serves all the rotated
    // operations.
    static void Rotation(RecordedCall& c, double angle, double centreX, double centreY) {
        c.angle = angle;
        c.centreX = centreX;
        c.centreY = centreY;
    }
};

}  // namespace Pyxa::testing
