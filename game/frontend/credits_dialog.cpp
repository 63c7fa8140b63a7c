/*
 * Shows the sections of an ini file as pages of text that fade into one another on a framed panel.
 * Load builds the fonts, the panel and one text box per section, then puts up the first page. From
 * then on Tick counts updates and uses ShowPage to bring in the following page, wrapping round at
 * the end; with fewer than two pages nothing moves.
 */
#include "game/frontend/credits_dialog.h"

#include <algorithm>

#include "foundation/ini/ini_file.h"
#include "game/app/tuzzles_base.h"

namespace {
// The most pages a credits file gives (a damaged file cannot make thousands).
constexpr std::size_t kMaxPages = 64;
}  // namespace

CreditsDlg::CreditsDlg() : FancyDlg(1) {}
CreditsDlg::~CreditsDlg() = default;

// A square bracket can open a section header in an ini file, so the pages write "{A}" where "[A]"
// is to be shown.
std::string CreditsDlg::PageText(const std::string& section) {
    std::string text = section;
    std::replace(text.begin(), text.end(), '{', '[');
    std::replace(text.begin(), text.end(), '}', ']');
    return text;
}

void CreditsDlg::Load(const std::string& path) {
    TuzzlesBase& app = TheApp();
    labelFont_ = std::make_unique<KrMonoFont>(app.m_fntMono14);
    labelFont_->SetColour(0xFFFFFF);
    pageFont_ = std::make_unique<KrMonoFont>(*app.m_pDialogFont);
    pageFont_->SetColour(0xDCDCDC);
    Setup(nullptr, *labelFont_, 600, 400, kLabelsOkClose);
    const KrRect bg = Background()->GetRect();

    panel_.CopyAttributes(GetFrame9(kFramePurpleBox, 500, 300));
    panel_.AlignTopCenter(bg);
    panel_.MoveBy(0, 50);
    AddChild(&panel_, kKeepOffset, kKeepOffset, true);
    TakeDialogArt(title_, "UI/dialogbox_art/intro/credits/title_credits.png");
    title_.AlignTopCenter(bg);
    title_.MoveBy(0, -80);
    AddChild(&title_, kKeepOffset, kKeepOffset, true);

    pages_.clear();
    const KrInifile file = KrInifile::OpenString(path);
    KrInifile::SectionCursor cursor;
    bool first = true;
    while (KrInifile::HasNextSection(cursor, file) && pages_.size() < kMaxPages) {
        const KrInifile::SectionHandle section = KrInifile::NextSection(cursor, file);
        // The part before the first section header is no page.
        if (first) {
            first = false;
            // Tested on the first turn only, so a later section of that name is still a page.
            if (cursor.index == 1 && section.GetSectionName() == "NO_SECTION") continue;
        }
        auto page = std::make_unique<KrTextBox>();
        page->Create(450, 250, *pageFont_);
        page->SetText(PageText(section.GetText()));
        pages_.push_back(std::move(page));
    }

    const int n = PageCount();
    if (n >= 2) {
        // Starts as if a fade from the last page to page 0 had just ended. With three pages
        // current_ is 2, and the counter is already past the fade, so page 0 stays until
        // kPageUpdates.
        ShowPage(n - 1, 0);
        ShowPage(0, 100);
        current_ = n - 1;
        counter_ = kFadeUpdates + 1;
    } else if (n == 1) {
        ShowPage(0, 100);
    }
}

void CreditsDlg::ShowPage(int page, int opacity) {
    if (page < 0 || page >= PageCount()) return;
    KrTextBox& box = PageAt(page);
    const std::string text = box.GetText();
    const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    box.CenterOnOverlay(panel_);
    const int lineHeight = pageFont_ ? pageFont_->GetLineHeight() : 0;
    // Centres by lines of text instead of box height: 4 breaks at line height 20 make 100, which
    // starts 100 below the top of a panel 300 high.
    box.SetPos(box.GetX(), panel_.GetY() + (panel_.ScaledHeight() - (breaks + 1) * lineHeight) / 2);
    AddChild(&box, kKeepOffset, kKeepOffset, true);
    if (opacity >= 0 && opacity <= 100) box.SetTransparency(100 - opacity);
}

void CreditsDlg::Tick() {
    FancyDlg::Tick();
    const int n = PageCount();
    if (n < 2) return;
    const int c = ++counter_;
    if (c <= kFadeUpdates) {
        // Multiplying first keeps the integer division from giving 0 until the last step. The two
        // transparencies always add up to 100.
        PageAt(current_).SetTransparency(c * 100 / kFadeUpdates);
        PageAt((current_ + 1) % n).SetTransparency(100 - c * 100 / kFadeUpdates);
    } else if (c >= kPageUpdates) {
        // The faded page goes before the next is added: with two pages they are the same box, and
        // the reverse order would remove the page just put up.
        RemoveChild(&PageAt(current_));
        current_ = (current_ + 1) % n;
        ShowPage((current_ + 1) % n, 0);
        counter_ = 0;
    }
}
