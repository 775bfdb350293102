/*
 * Checks the palette and the ttk styles by asking a live Tk interpreter what it would use, not by
 * reading the tables that set them. Most tests share a fixture that configures a new interpreter
 * before the test body runs; the others make their own, to change the toolkit first or to build a
 * small widget tree. Style questions go through `lookup`, which includes inherited and
 * state-dependent values, while the tests of state order and of the refused theme read the stored
 * settings directly. Tests of focus, keys and size need real widgets, packed and updated before
 * they are measured or sent events.
 */
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "tk/interp.h"

namespace krestal {
namespace {

using tk::Interp;

// Each test gets its own interpreter, so widget names such as .title and changed settings do not
// carry over to another test.
class Theme : public ::testing::Test {
  protected:
    void SetUp() override { configure_styles(interp); }

    // Without a state, ttk answers for a widget in its normal state. Several flags go in one
    // string, as in "readonly focus", and then hold together.
    std::string lookup(const char* style, const char* option, const char* state = nullptr) {
        if (state == nullptr) return interp.text({"ttk::style", "lookup", style, option});
        return interp.text({"ttk::style", "lookup", style, option, state});
    }

    Interp interp;
};

TEST(Colors, EveryKeyIsUniqueAndUpperCaseHex) {
    std::set<std::string_view> keys;
    for (const auto& [key, value] : COLORS) {
        // `insert` reports false in `second` when the key is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(keys.insert(key).second) << key;
        EXPECT_EQ(color(key), value);
        // An ASSERT, so a value of the wrong length ends the test here, before its digits are
        // looked at.
        ASSERT_EQ(value.size(), 7u) << key;
        // A lower-case digit counts as a mismatch: in "#4aA9C2" the search would stop at index 2.
        EXPECT_EQ(value.find_first_not_of("#0123456789ABCDEF", 1), std::string_view::npos) << key;
    }
    EXPECT_EQ(color("navy"), "#143F46");
    EXPECT_EQ(color("blue"), "#4AA9C2");
    // An unknown name must throw, so a mistyped colour cannot pass as an empty one.
    EXPECT_THROW(color("purple"), std::out_of_range);
}

// Classic widgets read their defaults when they are created, so the label and the menu are made
// after the styles are configured.
TEST_F(Theme, SelectsClamAndSetsTheClassicDefaults) {
    EXPECT_EQ(interp.text({"ttk::style", "theme", "use"}), "clam");
    interp.call({"label", ".classic"});
    interp.call({"menu", ".menu"});
    EXPECT_EQ(interp.text({".classic", "cget", "-font"}), "Arial 10");
    EXPECT_EQ(interp.text({".menu", "cget", "-tearoff"}), "0");
}

TEST_F(Theme, ThemedLabelsKeepTheFontsOfTheirStyles) {
    interp.call({"ttk::label", ".title", "-style", "Title.TLabel", "-text", "Обобщение"});
    interp.call({"ttk::label", ".plain", "-text", "Обобщение"});
    // The label's own font option must stay empty, since a value there, even one from a general
    // default, would win over the font of its style.
    EXPECT_EQ(interp.text({".title", "cget", "-font"}), "");
    EXPECT_EQ(interp.text({"font", "actual", "TkDefaultFont", "-size"}), "10");
    interp.call({"pack", ".title", ".plain"});
    // Requested sizes are worked out in idle time, so they must be brought up to date before they
    // are compared.
    interp.update_idletasks();
    // The height shows that the title font is really used; the margin of 10 pixels keeps a small
    // difference from passing.
    EXPECT_GT(interp.call({"winfo", "reqheight", ".title"}).as_int(),
              interp.call({"winfo", "reqheight", ".plain"}).as_int() + 10);
}

TEST_F(Theme, StylesCarryTheirOptions) {
    struct Case {
        const char* style;
        const char* option;
        const char* expected;
    };
    const Case cases[] = {
        {"TFrame", "-background", "#F4F7F9"},
        {"Card.TFrame", "-bordercolor", "#DEE7EB"},
        {"Card.TFrame", "-relief", "solid"},
        {"TLabel", "-background", "#F4F7F9"},
        {"Surface.TLabel", "-background", "#FFFFFF"},
        {"DangerCard.TLabel", "-foreground", "#874047"},
        {"Title.TLabel", "-font", "Arial 22 bold"},
        {"CardLabel.TLabel", "-font", "Arial 9 bold"},
        {"TButton", "-font", "Arial 9"},
        {"TButton", "-padding", "12 8"},
        {"Accent.TButton", "-foreground", "white"},
        {"Accent.TButton", "-padding", "12 6"},
        {"Treeview", "-rowheight", "36"},
        {"Treeview.Heading", "-background", "#143F46"},
        {"TNotebook.Tab", "-padding", "16 10"},
        {"TEntry", "-padding", "8"},
        {"TCombobox", "-arrowcolor", "#143F46"},
        {"Surface.TCheckbutton", "-background", "#FFFFFF"},
    };
    // The message names the style and option, as the line number is the same for all the cases.
    for (const Case& c : cases) {
        EXPECT_EQ(lookup(c.style, c.option), c.expected) << c.style << " " << c.option;
    }
}

// When a style lacks an option, ttk drops the part before the first dot and tries again, so
// Title.TLabel falls back to TLabel.
TEST_F(Theme, PrefixedStylesInheritWhatTheyDoNotSet) {
    // Titles set no background; secondary and danger buttons set no font or relief.
    EXPECT_EQ(lookup("Title.TLabel", "-background"), "#F4F7F9");
    EXPECT_EQ(lookup("Secondary.TButton", "-font"), "Arial 9");
    EXPECT_EQ(lookup("Danger.TButton", "-relief"), "flat");
    EXPECT_EQ(lookup("Secondary.TButton", "-bordercolor", "focus"), "#59B5CF");
}

// ttk takes the first entry that matches, so the order decides when two states hold at once: a
// read-only drop-down with the focus gets the border #59B5CF, because focus stands before
// readonly.
TEST_F(Theme, StateMapsKeepTheirOrder) {
    EXPECT_EQ(interp.text({"ttk::style", "map", "TButton", "-background"}),
              "active #EAF7FB pressed #DDEFF3");
    EXPECT_EQ(interp.text({"ttk::style", "map", "Accent.TButton", "-background"}),
              "active #155A60 pressed #0E4B50 disabled #9FB7B2");
    EXPECT_EQ(interp.text({"ttk::style", "map", "TNotebook.Tab", "-foreground"}),
              "selected #1E7379 active #143F46");
    EXPECT_EQ(interp.text({"ttk::style", "map", "TCombobox", "-bordercolor"}),
              "focus #59B5CF readonly #C9D6DB");
}

// A read-only drop-down is a choice to make, not a disabled field: it keeps
// the white field of the other inputs.
TEST_F(Theme, ReadOnlyDropDownsKeepAWhiteField) {
    EXPECT_EQ(lookup("TCombobox", "-fieldbackground", "readonly"), "#FFFFFF");
    // Asked again with the focus, because an entry for focus placed ahead of readonly would change
    // the answer.
    EXPECT_EQ(lookup("TCombobox", "-fieldbackground", "readonly focus"), "#FFFFFF");
}

TEST_F(Theme, ColouredButtonsShowTheirStatesAndTheKeyboardFocus) {
    // These colours come from the state map; without the state, the lookup would give the normal
    // ones.
    EXPECT_EQ(lookup("Danger.TButton", "-background", "disabled"), "#D9AFB2");
    EXPECT_EQ(lookup("Danger.TButton", "-foreground", "disabled"), "#F8EEEE");
    EXPECT_EQ(lookup("Accent.TButton", "-background", "disabled"), "#9FB7B2");
    EXPECT_EQ(lookup("Accent.TButton", "-foreground", "disabled"), "#E6EFED");
    // The dotted focus ring in white, inside a border of the button's colour.
    for (const char* style : {"Accent.TButton", "Danger.TButton"}) {
        EXPECT_EQ(lookup(style, "-focuscolor", "focus"), "white") << style;
        EXPECT_EQ(lookup(style, "-borderwidth"), "3") << style;
    }
    // The chosen row shows deeper in the table that has the keyboard.
    EXPECT_EQ(lookup("Treeview", "-background", "selected focus"), "#A9DCD8");
    // A focused row matches this entry as well, so the one for "selected focus" has to come first
    // in the map.
    EXPECT_EQ(lookup("Treeview", "-background", "selected"), "#E2EAEC");
    // A field without the keyboard shows no selection left behind.
    for (const char* style : {"TEntry", "TCombobox"}) {
        // Compared through `color`, so a change to the palette does not break this check, unlike
        // those with a literal value.
        EXPECT_EQ(lookup(style, "-selectbackground", "!focus"), color("surface")) << style;
        EXPECT_EQ(lookup(style, "-selectforeground", "!focus"), color("text")) << style;
    }
    // A read-only drop-down with the keyboard: its text dark, never the
    // theme's white on the white field.
    EXPECT_EQ(lookup("TCombobox", "-foreground", "readonly focus"), color("navy"));
    EXPECT_EQ(lookup("TCombobox", "-selectbackground", "readonly focus"), "#DDF2F1");
}

TEST_F(Theme, TheToolkitsOwnDialogsUseArialAndTheWindowIsNamedVeltrano) {
    for (const char* named_font : {"TkDefaultFont", "TkCaptionFont", "TkHeadingFont"}) {
        // Compared with the family that Arial resolves to on this machine, as Tk substitutes
        // another font where Arial is not installed.
        EXPECT_EQ(interp.text({"font", "actual", named_font, "-family"}),
                  interp.text({"font", "actual", "Arial", "-family"}))
            << named_font;
    }
    EXPECT_EQ(interp.text({"font", "configure", "TkCaptionFont", "-weight"}), "normal");
    EXPECT_EQ(interp.text({"winfo", "class", "."}), "Veltrano");
    // Only the start is compared, because Tk adds a number such as " #2" when another running
    // program already has the name.
    EXPECT_TRUE(interp.text({"tk", "appname"}).starts_with("Veltrano"));
}

TEST_F(Theme, EnterPressesTheButtonThatHasTheKeyboardEverywhere) {
    // A second call on top of the one in SetUp: if it added the key bindings again, each key would
    // press twice and the count below would be 8 instead of 4.
    configure_styles(interp);
    int pressed = 0;
    const std::string command = interp.command([&pressed] { ++pressed; });
    for (const char* kind : {"ttk::button", "button"}) {
        const std::string button = std::string(".") + (kind[0] == 't' ? "themed" : "classic");
        interp.call({kind, button, "-text", "Запиши плащането", "-command", command});
        interp.call({"pack", button});
        interp.update();
        // Key events go to the widget with the focus, and -force takes it even when the window is
        // not the active one.
        interp.call({"focus", "-force", button});
        interp.call({"event", "generate", button, "<Return>"});
        interp.call({"event", "generate", button, "<KP_Enter>"});
    }
    // Two kinds of button times two keys, Return and the keypad's Enter.
    EXPECT_EQ(pressed, 4);
    // A disabled one is not pressed.
    interp.call({".themed", "state", "disabled"});
    // The loop left the focus on the classic button, so it must be moved back for the key to reach
    // the disabled one.
    interp.call({"focus", "-force", ".themed"});
    interp.call({"event", "generate", ".themed", "<Return>"});
    EXPECT_EQ(pressed, 4);
}

TEST(ThemeWithoutClam, TheStylesAreStillConfigured) {
    Interp interp;
    // A toolkit that refuses the theme name: the refusal must be swallowed.
    interp.call({"rename", "::ttk::style", "::ttk::real_style"});
    // Only the exact arguments "theme use clam" fail; everything else is passed on to the renamed
    // command, so the styles land in the theme that stays current.
    interp.call({"proc", "::ttk::style", "args",
                 "if {$args eq {theme use clam}} {error {no such theme}}\n"
                 "::ttk::real_style {*}$args"});
    EXPECT_NO_THROW(configure_styles(interp));
    EXPECT_NE(interp.text({"ttk::style", "theme", "use"}), "clam");
    // The stored setting is read here, to show that configuration went on after the refusal.
    EXPECT_EQ(interp.text({"ttk::style", "configure", "Treeview", "-rowheight"}), "36");
    EXPECT_EQ(interp.text({"ttk::style", "map", "Danger.TButton", "-foreground"}),
              "disabled #F8EEEE");
}

// The children cover a plain widget, one with a child of its own, and a toplevel, which is a
// window of its own on screen but still a child by its path.
TEST(ClearChildren, EmptiesTheContainerAndKeepsIt) {
    Interp interp;
    configure_styles(interp);
    interp.call({"ttk::frame", ".holder", "-style", "Surface.TFrame", "-padding", 10});
    interp.call({"ttk::label", ".holder.a", "-text", "a"});
    interp.call({"ttk::frame", ".holder.b"});
    interp.call({"ttk::label", ".holder.b.inner"});
    interp.call({"toplevel", ".holder.c"});

    clear_children(interp, ".holder");
    EXPECT_EQ(interp.text({"winfo", "children", ".holder"}), "");
    EXPECT_FALSE(interp.exists(".holder.b.inner"));
    // Clearing a container that is already empty must do nothing.
    EXPECT_NO_THROW(clear_children(interp, ".holder"));
    EXPECT_TRUE(interp.exists(".holder"));
    EXPECT_EQ(interp.text({".holder", "cget", "-style"}), "Surface.TFrame");
    EXPECT_EQ(interp.text({".holder", "cget", "-padding"}), "10");
}

}  // namespace
}  // namespace krestal
