// The program's dialog templates.
#include <cstring>
#include <vector>

#include "foundation/app/kr_dialog.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

// Built on the first call and never deleted, so the pointers returned by the lookup stay valid
// until the process ends, even while other static objects are being destroyed. Control ids have a
// meaning only within their own template: 2001 is a button in 201, a text in 202 and an edit field
// in 203. Code that fills or reads a control must therefore match the template it runs, and a
// changed id must be changed there too.
const std::vector<DialogTemplate>& Templates() {
    static const auto* templates = new std::vector<DialogTemplate>{
        {201, "Unrecoverable Error", 228, 118,
         {
             {-1, ControlKind::kText, "We apologize but an unrecoverable error has occured. ", 7, 3, 216, 10, 0},
             {-1, ControlKind::kText, "Error description:", 7, 16, 64, 9, 0},
             {2002, ControlKind::kText, "", 7, 26, 202, 11, 0},
             {-1, ControlKind::kText, "Details:", 7, 41, 62, 8, 0},
             {2003, ControlKind::kEdit, "", 7, 51, 214, 47, 0},
             {2001, ControlKind::kButton, "Contact Customer Support", 7, 101, 163, 14, 0},
             {1, ControlKind::kDefaultButton, "OK", 171, 101, 50, 14, 0},
         }},
        {202, "", 173, 71,
         {
             {2001, ControlKind::kText, "", 16, 18, 141, 18, 0},
             {1, ControlKind::kDefaultButton, "OK", 17, 48, 138, 17, 0},
         }},
        {203, "Enter String", 186, 85,
         {
             {2002, ControlKind::kEdit, "", 7, 7, 172, 32, 0},
             {2001, ControlKind::kEdit, "", 7, 47, 172, 14, 0},
             {1, ControlKind::kDefaultButton, "OK", 78, 64, 50, 14, 0},
             {2, ControlKind::kButton, "Cancel", 129, 64, 50, 14, 0},
         }},
        {204, "Message", 186, 86,
         {
             {2001, ControlKind::kText, "Static", 13, 14, 160, 36, 0},
             {1, ControlKind::kDefaultButton, "OK", 67, 60, 50, 15, 0},
         }},
        {205, "", 186, 70,
         {
             {2002, ControlKind::kText, "Static", 7, 15, 172, 22, 0},
             {6, ControlKind::kDefaultButton, "Yes", 34, 42, 50, 14, 0},
             {7, ControlKind::kButton, "No", 105, 42, 50, 14, 0},
         }},
    };
    return *templates;
}

}  // namespace

// Searches the table in order, so a new template needs a number of its own: with a duplicate, only
// the first would be found. The result points into the shared table and must not be freed by the
// caller.
const DialogTemplate* Kr::FindDialogTemplate(int id) {
    for (const DialogTemplate& t : Templates()) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

// A dialog constructed with a non-empty template name ends up here, so its DoModal returns -1
// without opening a box.
const DialogTemplate* Kr::FindDialogTemplate(const char* name) {
    // Every template of the program is numbered.
    (void)name;
    return nullptr;
}
