/*
 * Builds the notes field of an editing form as a Tk text widget and reads it back; the widget
 * itself holds the text, so both functions find it by its path.
 */
#include "dialogs/notes_area.h"

#include "tk/dialog_keys.h"
#include "widgets/theme.h"

namespace krestal {

void make_notes_area(tk::Interp& interp, const std::string& path) {
    interp.call({"text",
                 path,
                 "-height",
                 5,
                 "-wrap",
                 "word",
                 "-font",
                 arial(10),
                 "-relief",
                 "flat",
                 "-borderwidth",
                 0,
                 "-highlightthickness",
                 1,
                 "-highlightbackground",
                 color("border_strong"),
                 "-highlightcolor",
                 color("aqua"),
                 "-padx",
                 8,
                 "-pady",
                 6});
    // By default Tab types a tab character in a Tk text widget, which would hold the keyboard
    // inside the notes.
    tk::tab_leaves_text(interp, path);
}

std::string notes_text(tk::Interp& interp, const std::string& path) {
    return interp.text({path, "get", "1.0", "end-1c"});
}

}  // namespace krestal
