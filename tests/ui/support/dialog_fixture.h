#pragma once

// What the dialog tests share: a database, the interpreter with the program's
// styles, scripted prompts, and the user's view of a form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/modal_dialog.h"
#include "support/form_reading.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "widgets/theme.h"

namespace krestal::testing {

class DialogTest : public ::testing::Test {
  protected:
    // With a currency code, that currency is stored as the base currency.
    explicit DialogTest(const std::string& base_currency = "EUR") : database(base_currency) {
        configure_styles(interp);
    }

    Database& db() { return database.db(); }

    void press(const std::string& button) { interp.call({button, "invoke"}); }

    std::string text_of(const std::string& widget) {
        return interp.text({widget, "cget", "-text"});
    }

    std::vector<std::string> values_of(const std::string& combo) {
        return combo_values(interp, combo);
    }

    std::vector<std::string> field_labels(const std::string& body) {
        return form_labels(interp, body);
    }

    // Exactly one error box, owned by the dialog, under "Проверете данните"
    // with the given message; the dialog stays open without a result.
    void expect_one_error(const ModalDialog& dialog, const std::string& message) {
        ASSERT_EQ(prompts->asked.size(), 1u);
        EXPECT_EQ(prompts->asked[0].kind, "error");
        EXPECT_EQ(prompts->asked[0].parent, dialog.path());
        EXPECT_EQ(prompts->asked[0].title, "Проверете данните");
        EXPECT_EQ(prompts->asked[0].message, message);
        EXPECT_TRUE(dialog.exists());
        EXPECT_FALSE(dialog.result);
    }

    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
};

}  // namespace krestal::testing
