#include "widgets/theme.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "tk/dialog_keys.h"
#include "tk/tcl_error.h"

namespace krestal {

namespace {

using tk::Obj;

struct StyleOption {
    std::string name;  // without the leading dash
    Obj value;
};

// One state map: the pairs are tried in order and the first whose state holds applies.
struct StateMap {
    std::string option;
    std::vector<std::pair<std::string, std::string>> pairs;
};

struct StyleSpec {
    std::string name;
    std::vector<StyleOption> options;
    std::vector<StateMap> maps;
};

std::string c(std::string_view key) {
    return std::string(color(key));
}

std::vector<StyleSpec> frame_styles() {
    return {
        {"TFrame", {{"background", c("background")}}, {}},
        {"Surface.TFrame", {{"background", c("surface")}}, {}},
        {"Toolbar.TFrame", {{"background", c("surface_alt")}}, {}},
        {"Card.TFrame",
         {{"background", c("surface")},
          {"bordercolor", c("border")},
          {"lightcolor", c("surface")},
          {"darkcolor", c("surface")},
          {"borderwidth", 1},
          {"relief", "solid"}},
         {}},
        {"DangerCard.TFrame", {{"background", c("danger_light")}}, {}},
    };
}

std::vector<StyleSpec> label_styles() {
    return {
        {"TLabel", {{"background", c("background")}, {"foreground", c("text")}}, {}},
        {"Surface.TLabel", {{"background", c("surface")}, {"foreground", c("text")}}, {}},
        {"Toolbar.TLabel", {{"background", c("surface_alt")}, {"foreground", c("text")}}, {}},
        {"DangerCard.TLabel", {{"background", c("danger_light")}, {"foreground", "#874047"}}, {}},
        {"DangerCardTitle.TLabel",
         {{"background", c("danger_light")}, {"foreground", c("danger")}, {"font", arial_bold(10)}},
         {}},
        {"Title.TLabel", {{"font", arial_bold(22)}, {"foreground", c("navy")}}, {}},
        {"Subtitle.TLabel", {{"font", arial(10)}, {"foreground", c("muted")}}, {}},
        {"Section.TLabel", {{"font", arial_bold(11)}, {"foreground", c("navy")}}, {}},
        // Beside a table's headings: how many columns a narrow table hides.
        {"HiddenColumns.TLabel",
         {{"font", arial_bold(8)},
          {"background", c("navy")},
          {"foreground", "#BFE3E6"},
          {"padding", tk::pad(6, 10)}},
         {}},
        {"CardValue.TLabel",
         {{"font", arial_bold(18)}, {"background", c("surface")}, {"foreground", c("navy")}},
         {}},
        {"CardLabel.TLabel",
         {{"font", arial_bold(9)}, {"background", c("surface")}, {"foreground", c("muted")}},
         {}},
    };
}

std::vector<StyleSpec> button_styles() {
    return {
        {"TButton",
         {{"font", arial(9)},
          {"foreground", c("navy")},
          {"background", c("surface")},
          {"bordercolor", c("border_strong")},
          {"lightcolor", c("surface")},
          {"darkcolor", c("surface")},
          {"padding", tk::pad(12, 8)},
          {"borderwidth", 1},
          {"relief", "flat"}},
         {{"background", {{"active", c("aqua_light")}, {"pressed", "#DDEFF3"}}},
          {"bordercolor", {{"focus", c("aqua")}, {"active", c("aqua")}}}}},
        {"Accent.TButton",
         {{"font", arial_bold(10)},
          {"foreground", "white"},
          {"background", c("teal")},
          {"bordercolor", c("teal")},
          {"lightcolor", c("teal")},
          {"darkcolor", c("teal")},
          {"padding", tk::pad(12, 6)},
          {"borderwidth", 3},
          {"relief", "flat"}},
         {{"background",
           {{"active", c("teal_dark")}, {"pressed", "#0E4B50"}, {"disabled", "#9FB7B2"}}},
          {"foreground", {{"disabled", "#E6EFED"}}},
          // The border of the colour keeps the keyboard's dotted ring inside
          // the button, where white shows.
          {"focuscolor", {{"focus", "white"}}}}},
        {"Secondary.TButton",
         {{"padding", tk::pad(13, 8)},
          {"background", c("surface")},
          {"foreground", c("navy")},
          {"bordercolor", c("border_strong")}},
         {{"background", {{"active", c("aqua_light")}, {"pressed", "#DDEFF3"}}}}},
        // A plain button drawn with its border, for a white surface where the
        // flat one would not show.
        {"Outline.TButton",
         {{"relief", "solid"}, {"bordercolor", c("border_strong")}, {"padding", tk::pad(12, 8)}},
         {{"background", {{"active", c("aqua_light")}, {"pressed", "#DDEFF3"}}},
          {"bordercolor", {{"focus", c("aqua")}, {"active", c("aqua")}}}}},
        {"Danger.TButton",
         {{"padding", tk::pad(10, 5)},
          {"foreground", "white"},
          {"background", c("danger")},
          {"bordercolor", c("danger")},
          {"lightcolor", c("danger")},
          {"darkcolor", c("danger")},
          {"borderwidth", 3}},
         {{"background", {{"active", "#A9383E"}, {"pressed", "#8E2D32"}, {"disabled", "#D9AFB2"}}},
          {"foreground", {{"disabled", "#F8EEEE"}}},
          {"focuscolor", {{"focus", "white"}}}}},
    };
}

std::vector<StyleSpec> table_and_tab_styles() {
    return {
        {"Treeview",
         {{"rowheight", 36},
          {"font", arial(9)},
          {"background", c("surface")},
          {"fieldbackground", c("surface")},
          {"foreground", c("text")},
          {"bordercolor", c("border")},
          {"borderwidth", 0},
          {"relief", "flat"}},
         // The chosen row of the table that has the keyboard shows deeper than
         // that of a table without it, so the keyboard's place is seen.
         {{"background", {{"selected focus", "#A9DCD8"}, {"selected", "#E2EAEC"}}},
          {"foreground", {{"selected", c("navy")}}}}},
        // The reports' table, which shares its page with a chart: more rows
        // in its height.
        {"Report.Treeview", {{"rowheight", 26}}, {}},
        {"Treeview.Heading",
         {{"font", arial_bold(9)},
          {"background", c("navy")},
          {"foreground", "white"},
          {"bordercolor", c("navy")},
          {"lightcolor", c("navy")},
          {"darkcolor", c("navy")},
          {"padding", tk::pad(8, 10)},
          {"relief", "flat"}},
         {{"background", {{"active", "#1D5961"}}}}},
        {"TNotebook", {{"background", c("background")}, {"borderwidth", 0}}, {}},
        {"TNotebook.Tab",
         {{"padding", tk::pad(16, 10)},
          {"font", arial_bold(9)},
          {"background", "#E7EEF1"},
          {"foreground", c("muted")},
          {"borderwidth", 0}},
         {{"background", {{"selected", c("surface")}, {"active", c("aqua_light")}}},
          {"foreground", {{"selected", c("teal")}, {"active", c("navy")}}}}},
    };
}

std::vector<StyleSpec> input_styles() {
    return {
        {"TEntry",
         {{"padding", 8},
          {"fieldbackground", c("surface")},
          {"bordercolor", c("border_strong")},
          {"lightcolor", c("surface")},
          {"darkcolor", c("surface")},
          {"borderwidth", 1}},
         // A field without the keyboard shows no selection: a grey one left
         // behind would read as a field still being typed in.
         {{"bordercolor", {{"focus", c("aqua")}}},
          {"selectbackground", {{"!focus", c("surface")}}},
          {"selectforeground", {{"!focus", c("text")}}}}},
        {"TCombobox",
         {{"padding", 7},
          {"fieldbackground", c("surface")},
          {"background", c("surface")},
          {"bordercolor", c("border_strong")},
          {"arrowcolor", c("navy")},
          {"borderwidth", 1}},
         {{"bordercolor", {{"focus", c("aqua")}, {"readonly", c("border_strong")}}},
          // The theme paints a read-only field grey, as if it were disabled,
          // and its text with the keyboard white, for a blue field: the field
          // stays white, the text dark, its selection as a chosen table row.
          {"fieldbackground", {{"readonly", c("surface")}}},
          {"foreground", {{"readonly focus", c("navy")}}},
          {"selectbackground", {{"readonly focus", "#DDF2F1"}, {"!focus", c("surface")}}},
          {"selectforeground", {{"readonly focus", c("navy")}, {"!focus", c("text")}}}}},
        {"TCheckbutton", {{"background", c("background")}, {"foreground", c("text")}}, {}},
        {"Surface.TCheckbutton", {{"background", c("surface")}, {"foreground", c("text")}}, {}},
        {"Toolbar.TCheckbutton", {{"background", c("surface_alt")}, {"foreground", c("text")}}, {}},
    };
}

void apply_style(tk::Interp& interp, const StyleSpec& style) {
    std::vector<Obj> configure = {"ttk::style", "configure", style.name};
    for (const StyleOption& option : style.options) {
        configure.emplace_back("-" + option.name);
        configure.push_back(option.value);
    }
    interp.call(configure);
    for (const StateMap& map : style.maps) {
        std::vector<Obj> pairs;
        for (const auto& [state, value] : map.pairs) {
            pairs.emplace_back(state);
            pairs.emplace_back(value);
        }
        interp.call({"ttk::style", "map", style.name, "-" + map.option, Obj::list(pairs)});
    }
}

// The classic widget classes that take the default font.
constexpr const char* CLASSIC_WIDGET_CLASSES[] = {
    "Button", "Canvas",     "Checkbutton", "Entry",       "Label", "Labelframe", "Listbox",
    "Menu",   "Menubutton", "Message",     "Radiobutton", "Scale", "Spinbox",    "Text"};

}  // namespace

Obj arial(int size) {
    return Obj::list({"Arial", size});
}

Obj arial_bold(int size) {
    return Obj::list({"Arial", size, "bold"});
}

std::string_view color(std::string_view key) {
    for (const auto& [name, value] : COLORS) {
        if (name == key) return value;
    }
    throw std::out_of_range("unknown colour key: " + std::string(key));
}

// Themed styles and the option database belong to the whole application, so
// the root window only says whose styles they become.
void configure_styles(tk::Interp& interp, std::string_view /*root*/) {
    tk::enter_presses_buttons(interp);
    try {
        interp.call({"ttk::style", "theme", "use", "clam"});
    } catch (const tk::TclError&) {
        // Without "clam" the platform's theme stays and gets the same styles.
    }
    // Arial 10 for every classic widget that names no font. A bare "*Font"
    // would also fill the -font option of themed labels and hide the fonts of
    // their styles, so the pattern names the classic classes.
    for (const char* widget_class : CLASSIC_WIDGET_CLASSES) {
        interp.call({"option", "add", std::string("*") + widget_class + ".Font", arial(10)});
    }
    // Themed widgets whose style names no font use the named default fonts.
    for (const char* named_font : {"TkDefaultFont", "TkTextFont"}) {
        interp.call({"font", "configure", named_font, "-family", "Arial", "-size", 10});
    }
    // Tk draws its own message boxes and file dialogs only under X11, in the
    // other named fonts (a large bold caption); elsewhere they are the system's.
    if (interp.text({"tk", "windowingsystem"}) == "x11") {
        for (const char* named_font : {"TkCaptionFont", "TkHeadingFont", "TkMenuFont",
                                       "TkSmallCaptionFont", "TkIconFont", "TkTooltipFont"}) {
            interp.call({"font", "configure", named_font, "-family", "Arial", "-size", 10,
                         "-weight", "normal"});
        }
    }
    interp.call({"option", "add", "*tearOff", 0});
    for (const auto& group : {frame_styles(), label_styles(), button_styles(),
                              table_and_tab_styles(), input_styles()}) {
        for (const StyleSpec& style : group) apply_style(interp, style);
    }
}

void clear_children(tk::Interp& interp, std::string_view container) {
    for (const Obj& child : interp.call({"winfo", "children", container}).elements(interp.raw())) {
        interp.call({"destroy", child});
    }
}

}  // namespace krestal
