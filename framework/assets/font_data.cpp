/*
 * Builds a font description by running the commands of a descriptor file. LoadDescriptor sets up
 * the error context and calls the inherited ParseFile, which hands each command to RunCommand;
 * defines, the character map and layer creation are handled there, and other names go on to
 * RunLayerCommand, which fills in one FontLayer. Arguments pass through helpers that look up
 * defines and bound metrics, and errors reach the host through ReportError. Order in the
 * descriptor matters: a layer must exist before a command names it, and its image must be set
 * before its image map.
 */
#include "framework/assets/font_data.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "framework/base/number_parsing.h"
#include "framework/base/path_helpers.h"
#include "framework/graphics/image.h"
#include "framework/graphics/memory_image.h"

namespace Pyxa {

namespace {

// A define may not hold more elements than this once resolved: a define
// built from earlier defines can otherwise double with every command.
constexpr std::size_t kMaxDefineElements = 100000;

// Makes the key for layer names and tags, so they match without regard to case. The cast is needed
// because toupper is undefined for negative values, which bytes above 127 have where char is
// signed.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameName(const std::string& a, const char* b) { return Upper(a) == Upper(b); }

}  // namespace

FontData::FontData() {
    for (int i = 0; i < 256; ++i) charMap[i] = static_cast<std::uint8_t>(i);
}

FontData::~FontData() = default;

// Destroys the object with its last reference, so it must have been created with new and the
// caller may not touch it afterwards.
void FontData::Release() {
    if (--referenceCount <= 0) delete this;
}

// After a successful load further calls are refused; after a failed one initialized stays false,
// so a later call gets past this check. Host, prefix and path are set before ParseFile because
// commands use them while it runs: LayerSetImage resolves file names against the directory of
// fontPath.
bool FontData::LoadDescriptor(FontHost* fontHost, const std::string& path) {
    if (initialized) return false;
    host = fontHost;
    commandText.clear();
    errorPrefix = "Font Descriptor Error in " + path + "\r\n";
    fontPath = path;
    initialized = ParseFile(path);
    return initialized;
}

bool FontData::ReportError(const std::string& message) {
    if (host == nullptr) return false;
    std::string text = errorPrefix + message;
    if (!commandText.empty()) {
        char line[32];
        std::snprintf(line, sizeof line, "%d:\r\n\r\n", commandLine);
        text += " on Line ";
        text += line;
        text += commandText;
    }
    host->ShowError(text);
    return false;
}

// layers owns the layer and layerNames holds a plain pointer to it. owner is set after the copy,
// which would otherwise keep its source's value. With a name already taken the error is reported,
// the new layer still joins layers, and the name keeps referring to the first.
FontLayer* FontData::CreateLayer(const std::string& name, const FontLayer* copyFrom) {
    auto layer = copyFrom ? std::make_unique<FontLayer>(*copyFrom) : std::make_unique<FontLayer>();
    layer->owner = this;
    FontLayer* raw = layer.get();
    layers.push_back(std::move(layer));
    const std::string key = Upper(name);
    if (layerNames.count(key)) {
        ReportError("Layer Already Exists");
    } else {
        layerNames[key] = raw;
    }
    return raw;
}

// The name is taken as written, without a lookup among the defines. A list fails silently and an
// unknown name is reported; the output is set on success alone.
bool FontData::FindLayer(const DataElement& element, FontLayer** layer) {
    if (element.isList) return false;
    auto it = layerNames.find(Upper(static_cast<const SingleDataElement&>(element).value));
    if (it == layerNames.end()) return ReportError("Undefined Layer");
    *layer = it->second;
    return true;
}

bool FontData::ToInt(const DataElement& element, int* value) {
    std::string text;
    return ToText(element, text) && ParseInt(text, value);
}

// Out-of-range values are held at the limit, not rejected. Taking long long lets a caller add two
// ints and bound the sum without overflow.
int BoundedFontMetric(long long value) { return static_cast<int>(std::clamp<long long>(value, -kMaxFontMetric, kMaxFontMetric)); }

bool FontData::ToMetric(const DataElement& element, int* value) {
    if (!ToInt(element, value)) return false;
    *value = BoundedFontMetric(*value);
    return true;
}

bool FontData::ToMetricList(const DataElement& element, std::vector<int>& values) {
    if (!ToIntList(element, values)) return false;
    for (int& v : values) v = BoundedFontMetric(v);
    return true;
}

// A list gives four channel fractions, where 0.5 becomes 127 since 127.5 is truncated; a single
// word is read as one packed integer.
bool FontData::ToColor(const DataElement& element, Rgba* colour) {
    if (element.isList) {
        std::vector<double> reals;
        if (!ToRealList(element, reals) || reals.size() != 4) return false;
        // Fractions of full intensity; anything outside 0..1 (or no number
        // at all) is held at the nearest end.
        const auto channel = [](double v) { return static_cast<int>(v > 0 ? (v < 1 ? v : 1) * 255 : 0); };
        *colour = Rgba(channel(reals[0]), channel(reals[1]), channel(reals[2]), channel(reals[3]));
        return true;
    }
    int packed = 0;
    if (!ToInt(element, &packed)) return false;
    *colour = Rgba(packed);
    return true;
}

// A text that is not exactly one byte long gets the code -1 instead of being dropped, so codes
// stays in step with the values beside it: A and BC give 65 and -1. bad is set but not cleared
// here, so one flag can cover two lists.
bool FontData::ToCharList(const DataElement& element, std::vector<int>& codes, bool* bad) {
    std::vector<std::string> texts;
    if (!ToTextList(element, texts)) return false;
    codes.clear();
    for (const std::string& t : texts) {
        if (t.size() != 1) {
            *bad = true;
            codes.push_back(-1);
        } else {
            codes.push_back(static_cast<unsigned char>(t[0]));
        }
    }
    return true;
}

namespace {

// Elements the resolved form of element would hold, counted up to limit.
std::size_t ResolvedSize(const DescParser& parser, const DataElement& element, std::size_t limit) {
    // A list counts as one plus its contents, and a word that names a list define counts as that
    // whole list. With a defined as (1 2 3) and b undefined, (a b) comes to 1 + 4 + 1 = 6.
    if (element.isList) {
        std::size_t total = 1;
        for (const auto& child : static_cast<const ListDataElement&>(element).children) {
            total += ResolvedSize(parser, *child, limit);
            if (total > limit) return total;
        }
        return total;
    }
    const std::string& word = static_cast<const SingleDataElement&>(element).value;
    if (!DescParser::IsLiteralToken(word)) {
        if (const DataElement* defined = parser.FindDefine(word)) {
            if (defined->isList) return ResolvedSize(parser, *defined, limit);
        }
    }
    return 1;
}

}  // namespace

// The cast on the first element relies on the parser having refused commands that begin with a
// list. arg has no bounds check, so needs must pass before arg is used.
bool FontData::RunCommand(ListDataElement& command) {
    const std::string name = static_cast<const SingleDataElement&>(*command.children[0]).value;
    const std::size_t params = command.children.size() - 1;
    auto arg = [&](std::size_t i) -> DataElement& { return *command.children[i + 1]; };
    auto needs = [&](std::size_t n) { return params == n || ReportError("Invalid Number of Parameters"); };
    const auto badType = [&] { return ReportError("Invalid Paramater Type"); };

    if (SameName(name, "Define")) {
        if (!needs(2)) return false;
        if (arg(0).isList) return badType();
        const std::string defName = static_cast<SingleDataElement&>(arg(0)).value;
        if (IsLiteralToken(defName)) return badType();
        if (ResolvedSize(*this, arg(1), kMaxDefineElements) > kMaxDefineElements)
            return ReportError("Define Too Large");
        std::unique_ptr<DataElement> value;
        // List words are resolved now, so redefining one later leaves this define as it is. A
        // single word copies the define it names, or is stored as written if it names none.
        if (arg(1).isList) {
            auto resolved = std::make_unique<ListDataElement>();
            if (!ResolveList(static_cast<ListDataElement&>(arg(1)), *resolved)) return false;
            value = std::move(resolved);
        } else {
            const DataElement* defined = FindDefine(static_cast<SingleDataElement&>(arg(1)).value);
            value = defined ? defined->Clone() : arg(1).Clone();
        }
        SetDefine(defName, std::move(value));
        return true;
    }
    if (SameName(name, "CreateHorzSpanRectList")) {
        if (!needs(3)) return false;
        std::vector<int> rect, widths;
        if (arg(0).isList) return badType();
        if (!ToMetricList(arg(1), rect) || rect.size() != 4 || !ToMetricList(arg(2), widths)) return badType();
        // Lays rectangles side by side, each starting where the last ended. Starting at x 10 with
        // y 0, height 20 and widths 5 and 7, the define holds (10, 0, 5, 20) and (15, 0, 7, 20).
        auto list = std::make_unique<ListDataElement>();
        int x = rect[0];
        for (int w : widths) {
            auto item = std::make_unique<ListDataElement>();
            for (int v : {x, rect[1], w, rect[3]}) item->children.push_back(std::make_unique<SingleDataElement>(std::to_string(v)));
            list->children.push_back(std::move(item));
            x = BoundedFontMetric(static_cast<long long>(x) + w);
        }
        SetDefine(static_cast<SingleDataElement&>(arg(0)).value, std::move(list));
        return true;
    }
    if (SameName(name, "SetDefaultPointSize")) {
        if (!needs(1)) return false;
        return ToMetric(arg(0), &defaultPointSize) || badType();
    }
    if (SameName(name, "SetCharMap")) {
        if (!needs(2)) return false;
        std::vector<int> from, to;
        bool bad = false;
        if (!ToCharList(arg(0), from, &bad) || !ToCharList(arg(1), to, &bad)) return badType();
        if (from.size() != to.size()) return ReportError("List Size Mismatch");
        // Entries marked -1 must be skipped, as they would index before the start of charMap. The
        // valid pairs take effect even when the command then fails.
        for (std::size_t i = 0; i < from.size(); ++i)
            if (from[i] >= 0 && to[i] >= 0) charMap[from[i]] = static_cast<std::uint8_t>(to[i]);
        return !bad || badType();
    }
    if (SameName(name, "CreateLayer") || SameName(name, "CreateLayerFrom")) {
        const bool from = SameName(name, "CreateLayerFrom");
        if (!needs(from ? 2 : 1)) return false;
        if (arg(0).isList) return badType();
        FontLayer* source = nullptr;
        if (from && !FindLayer(arg(1), &source)) return badType();
        CreateLayer(static_cast<SingleDataElement&>(arg(0)).value, source);
        return true;
    }
    // RunLayerCommand returns false both for a name it does not have and for a command that failed
    // and was already reported; known tells the two apart.
    bool known = false;
    const bool ok = RunLayerCommand(name, command, &known);
    if (!known) return ReportError("Unknown Command");
    return ok;
}

bool FontData::RunLayerCommand(const std::string& name, ListDataElement& command, bool* known) {
    struct LayerCommand {
        const char* name;
        std::size_t params;
    };
    // params counts the layer name too. Each entry needs a branch below: one without it would fall
    // through to the LayerSetImageMap code at the end.
    static const LayerCommand kCommands[] = {
        {"LayerRequireTags", 2},     {"LayerExcludeTags", 2},      {"LayerPointRange", 3},
        {"LayerSetPointSize", 2},    {"LayerSetHeight", 2},        {"LayerSetImage", 2},
        {"LayerSetDrawMode", 2},     {"LayerSetColorMult", 2},     {"LayerSetColorAdd", 2},
        {"LayerSetAscent", 2},       {"LayerSetAscentPadding", 2}, {"LayerSetLineSpacingOffset", 2},
        {"LayerSetOffset", 2},       {"LayerSetCharWidths", 3},    {"LayerSetSpacing", 2},
        {"LayerSetImageMap", 3},     {"LayerSetCharOffsets", 3},   {"LayerSetKerningPairs", 3},
        {"LayerSetBaseOrder", 2},    {"LayerSetCharOrders", 3},
    };
    const LayerCommand* entry = nullptr;
    for (const LayerCommand& s : kCommands)
        if (SameName(name, s.name)) entry = &s;
    if (entry == nullptr) return false;
    *known = true;
    // The table's spelling is used from here on, so the exact comparisons below work however the
    // descriptor wrote the name.
    const std::string cmd = entry->name;
    const std::size_t params = command.children.size() - 1;
    if (params != entry->params) return ReportError("Invalid Number of Parameters");
    auto arg = [&](std::size_t i) -> DataElement& { return *command.children[i + 1]; };
    const auto badType = [&] { return ReportError("Invalid Paramater Type"); };

    FontLayer* layer = nullptr;
    if (!FindLayer(arg(0), &layer)) return badType();

    auto setInt = [&](int* field) { return ToMetric(arg(1), field) || badType(); };
    if (cmd == "LayerSetPointSize") return setInt(&layer->pointSize);
    if (cmd == "LayerSetHeight") return setInt(&layer->height);
    if (cmd == "LayerSetAscent") return setInt(&layer->ascent);
    if (cmd == "LayerSetAscentPadding") return setInt(&layer->ascentPadding);
    if (cmd == "LayerSetLineSpacingOffset") return setInt(&layer->lineSpacingOffset);
    if (cmd == "LayerSetSpacing") return setInt(&layer->spacing);
    if (cmd == "LayerSetBaseOrder") return setInt(&layer->baseOrder);
    if (cmd == "LayerPointRange") {
        int lo = 0, hi = 0;
        // Both ends are read before either is stored, so a bad one leaves the range unchanged.
        if (!ToMetric(arg(1), &lo) || !ToMetric(arg(2), &hi)) return badType();
        layer->minPointSize = lo;
        layer->maxPointSize = hi;
        return true;
    }
    if (cmd == "LayerSetDrawMode") {
        int mode = 0;
        if (!ToInt(arg(1), &mode) || (mode != 0 && mode != 1)) return badType();
        layer->drawMode = mode;
        return true;
    }
    if (cmd == "LayerSetColorMult") return ToColor(arg(1), &layer->colourMult) || badType();
    if (cmd == "LayerSetColorAdd") return ToColor(arg(1), &layer->colourAdd) || badType();
    if (cmd == "LayerRequireTags" || cmd == "LayerExcludeTags") {
        std::vector<std::string> tags;
        if (!ToTextList(arg(1), tags)) return badType();
        // Tags add to those already there, including ones copied by CreateLayerFrom.
        auto& target = cmd == "LayerRequireTags" ? layer->requiredTags : layer->excludedTags;
        for (const std::string& t : tags) target.push_back(Upper(t));
        return true;
    }
    if (cmd == "LayerSetOffset") {
        std::vector<int> xy;
        if (!ToMetricList(arg(1), xy) || xy.size() != 2) return badType();
        layer->offsetX = xy[0];
        layer->offsetY = xy[1];
        return true;
    }
    if (cmd == "LayerSetImage") {
        std::string file;
        if (!ToText(arg(1), file)) return badType();
        bool newlyLoaded = false;
        std::shared_ptr<Image> image =
            host ? host->AcquireImage(ResolvePath(file, GetDirectoryPart(fontPath)), &newlyLoaded) : nullptr;
        if (!image) return ReportError("Failed to Load Image");
        // Images are shared through the host, so conversion is done just for one it reports as
        // newly loaded. Kinds other than MemoryImage are left as they are.
        if (newlyLoaded) {
            if (auto* memory = dynamic_cast<MemoryImage*>(image.get())) memory->Palettize();
        }
        layer->image = std::move(image);
        return true;
    }
    if (cmd == "LayerSetKerningPairs") {
        std::vector<std::string> pairs;
        std::vector<int> values;
        if (!ToTextList(arg(1), pairs) || !ToIntList(arg(2), values)) return badType();
        if (pairs.size() != values.size()) return ReportError("List Size Mismatch");
        bool bad = false;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i].size() != 2) {
                bad = true;
                continue;
            }
            const auto a = static_cast<unsigned char>(pairs[i][0]);
            const auto b = static_cast<unsigned char>(pairs[i][1]);
            // Keeps the low eight bits and reads them as signed: -3 stays -3, 250 becomes -6 and
            // 300 becomes 44. For the pair AV the value goes to V in the kerning table of A.
            layer->glyphs[a].kerning[b] = static_cast<std::int8_t>(static_cast<std::uint8_t>(values[i] & 0xFF));
        }
        return !bad || badType();
    }

    // The rest take a char list and a list of values.
    std::vector<int> codes;
    bool bad = false;
    if (!ToCharList(arg(1), codes, &bad)) return badType();
    if (cmd == "LayerSetCharWidths" || cmd == "LayerSetCharOrders") {
        std::vector<int> values;
        if (!ToMetricList(arg(2), values)) return badType();
        if (values.size() != codes.size()) return ReportError("List Size Mismatch");
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] < 0) continue;
            GlyphInfo& g = layer->glyphs[codes[i]];
            (cmd == "LayerSetCharWidths" ? g.advance : g.order) = values[i];
        }
        return !bad || badType();
    }
    ListDataElement items;
    if (!ToElementList(arg(2), items)) return badType();
    if (items.children.size() != codes.size()) return ReportError("List Size Mismatch");
    if (cmd == "LayerSetCharOffsets") {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            std::vector<int> xy;
            // The pair is checked before the character, so a malformed one ends the command even
            // beside a bad character. Glyphs handled earlier keep their new offsets.
            if (!ToMetricList(*items.children[i], xy) || xy.size() != 2) return badType();
            if (codes[i] < 0) continue;
            layer->glyphs[codes[i]].offsetX = xy[0];
            layer->glyphs[codes[i]].offsetY = xy[1];
        }
        return !bad || badType();
    }
    // LayerSetImageMap
    if (!layer->image) return ReportError("Layer image not set");
    const int imageW = layer->image->GetWidth();
    const int imageH = layer->image->GetHeight();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::vector<int> r;
        // Read without bounding, unlike metrics, so an oversized rectangle is reported instead of
        // quietly clamped.
        if (!ToIntList(*items.children[i], r) || r.size() != 4) return badType();
        // A rectangle may touch the far edge: in an image 64 wide, x 60 with width 4 fits and
        // width 5 does not. The sums use long long because two large ints could overflow.
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || static_cast<long long>(r[0]) + r[2] > imageW ||
            static_cast<long long>(r[1]) + r[3] > imageH)
            return ReportError("Image rectangle out of bounds");
        if (codes[i] < 0) continue;
        GlyphInfo& g = layer->glyphs[codes[i]];
        g.x = r[0];
        g.y = r[1];
        g.width = r[2];
        g.height = r[3];
    }
    // Looks at all glyphs of the layer, not just those of this command: height 10 with offset 3
    // gives 13. Offsets are read as they stand now, so a later LayerSetCharOffsets does not change
    // defaultHeight until the next image map.
    int tallest = 0;
    for (const GlyphInfo& g : layer->glyphs) tallest = std::max(tallest, g.height + g.offsetY);
    layer->defaultHeight = tallest;
    return !bad || badType();
}

}  // namespace Pyxa
