/*
 * Drives the Tcl/Tk binding through a live interpreter and checks what C++ callers may rely on.
 * Each test builds its own Interp, so widgets, variables and commands do not carry over from one
 * to the next. Values go in as separate words and are read back from Tk, which shows what Tk
 * really stored. Timers, redraws and layout wait for the event loop, so tests that depend on them
 * call update() before looking at the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tk/dialog_texts.h"
#include "tk/dropdown_width.h"
#include "tk/interp.h"
#include "tk/var.h"

namespace krestal {
namespace {

using tk::Interp;
using tk::Obj;

// Holds a command substitution, a variable substitution and an unbalanced brace: evaluated as a
// script it would create the file, expand HOME or fail to parse.
constexpr const char* HOSTILE = "[exec touch /tmp/krestal-pwned] $env(HOME) {";

TEST(TkBinding, ADropDownListIsAsWideAsItsLongestEntry) {
    Interp interp;
    const std::string longest = "Разплащателна сметка в Основна банка — клон София (EUR)";
    interp.call({"ttk::combobox", ".choice", "-width", 12, "-state", "readonly", "-values",
                 tk::Obj::list({"Каса", longest})});
    interp.call({"pack", ".choice"});
    // Set up before the list is first opened, since the width is tested on the list as Post lays
    // it out.
    tk::fit_dropdown_to_entries(interp, ".choice");
    interp.update();

    interp.call({"ttk::combobox::Post", ".choice"});
    interp.update();
    // The path is kept for the second half of the test: the combobox reuses the same popdown
    // window when it opens again.
    const std::string list = interp.text({"ttk::combobox::PopdownWindow", ".choice"});
    const std::int64_t needed = interp.call({"font", "measure", "TkTextFont", longest}).as_int();
    EXPECT_GE(interp.call({"winfo", "width", list}).as_int(), needed);
    EXPECT_LT(interp.call({"winfo", "width", ".choice"}).as_int(), needed) << "the field stays";
    interp.call({"ttk::combobox::Unpost", ".choice"});

    // Entries given later count when the list next opens.
    interp.call({".choice", "configure", "-values", tk::Obj::list({"Каса"})});
    interp.call({"ttk::combobox::Post", ".choice"});
    interp.update();
    EXPECT_EQ(interp.call({"winfo", "width", list}).as_int(),
              interp.call({"winfo", "width", ".choice"}).as_int());
    interp.call({"ttk::combobox::Unpost", ".choice"});
}

TEST(TkBinding, TextIsAlwaysDataNeverScript) {
    // A file left by an earlier run would make the last check fail although nothing was executed
    // now.
    std::filesystem::remove("/tmp/krestal-pwned");
    Interp interp;
    interp.call({"ttk::label", ".l", "-text", HOSTILE});
    EXPECT_EQ(interp.text({".l", "cget", "-text"}), HOSTILE);
    tk::Var var(interp, HOSTILE);
    EXPECT_EQ(var.get(), HOSTILE);
    interp.call({"ttk::treeview", ".t", "-columns", Obj::list({"a"})});
    interp.call({".t", "insert", "", "end", "-values", Obj::list({HOSTILE})});
    interp.update();
    EXPECT_FALSE(std::filesystem::exists("/tmp/krestal-pwned"));
}

TEST(TkBinding, TextBeyondTheBasicPlaneComesBackAsValidUtf8) {
    Interp interp;
    // The emoji lies outside the basic plane and takes four bytes in UTF-8; the escapes spell the
    // three bytes of the euro sign. Inserting through the entry makes Tk build a new string, so
    // the test does not merely read back the bytes it gave.
    const std::string text = "Иван 😀 \xE2\x82\xAC";
    tk::Var var(interp, text);
    interp.call({"ttk::entry", ".e", "-textvariable", var.name()});
    interp.call({".e", "insert", "end", "!"});
    EXPECT_EQ(var.get(), text + "!");
}

TEST(TkBinding, CallbackFailuresBecomeTclErrors) {
    Interp interp;
    std::string name = interp.command([]() -> void { throw std::runtime_error("Грешка"); });
    try {
        interp.call({name});
        // Reached only when the call returns normally; a TclError jumps straight to the handler.
        FAIL() << "the failure was swallowed";
    } catch (const tk::TclError& error) {
        EXPECT_STREQ(error.what(), "Грешка");
    }
}

TEST(TkBinding, BackgroundErrorsDoNotStopTheEventLoop) {
    Interp interp;
    int runs = 0;
    // Both timers are due at once and run in the order they were added, so a count of 1 shows that
    // the loop went on after the first one threw.
    interp.after(0, [] { throw std::runtime_error("in the background"); });
    interp.after(0, [&] { ++runs; });
    ::testing::internal::CaptureStderr();
    interp.update();
    std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(reported.find("in the background"), std::string::npos);
}

TEST(TkBinding, WidgetCommandsGoWithTheirWidget) {
    Interp interp;
    interp.call({"ttk::frame", ".f"});
    std::string name = interp.command_for(".f", [] {});
    // "info commands" answers with the name while the command exists and with an empty string once
    // it is gone.
    EXPECT_EQ(interp.text({"info", "commands", name}), name);
    interp.call({"destroy", ".f"});
    EXPECT_EQ(interp.text({"info", "commands", name}), "");
}

TEST(TkBinding, ACommandMayDestroyItsOwnWidgetWhileItRuns) {
    Interp interp;
    interp.call({"ttk::frame", ".f"});
    // The test holds one reference and the closure another, so a count of 1 after the call means
    // that the closure has been destroyed.
    auto runs = std::make_shared<int>(0);
    std::string name = interp.command_for(".f", [&interp, runs] {
        interp.call({"destroy", ".f"});
        ++*runs;  // the closure is still alive here
    });
    interp.call({name});
    EXPECT_EQ(*runs, 1);
    EXPECT_EQ(runs.use_count(), 1) << "the closure was not freed after the call";
    EXPECT_EQ(interp.text({"info", "commands", name}), "");
}

TEST(TkBinding, TksOwnDialogsSpeakBulgarian) {
    Interp interp;
    tk::use_bulgarian_dialog_texts(interp);
    // msgcat looks a message up in the namespace of its caller, so the call has to run inside ::tk
    // to find the texts of Tk's own dialogs. The list form keeps each argument one word when
    // namespace eval evaluates it.
    EXPECT_EQ(interp.text({"namespace", "eval", "::tk", Obj::list({"::msgcat::mc", "&Yes"})}),
              "&Да");
    EXPECT_EQ(interp.text({"namespace", "eval", "::tk",
                           Obj::list({"::msgcat::mc",
                                      "File \"%1$s\" already exists.\nDo you want to overwrite it?",
                                      "a.csv"})}),
              "Файлът „a.csv“ вече съществува.\nДа бъде ли заменен?");
}

TEST(TkBinding, VariableTracesSeeEveryWrite) {
    Interp interp;
    tk::Var var(interp, "a");
    int changes = 0;
    var.on_change([&] { ++changes; });
    var.set("b");
    // A write from the Tcl side must count like one through set(). The initial "a" came before the
    // callback was added, so "b" and "c" make 2.
    interp.call({"set", var.name(), "c"});
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace krestal
