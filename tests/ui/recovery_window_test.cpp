// The window a start on a damaged working file offers: each way back brings
// the chosen data, and a failed one leaves the damaged file where it was.

#include "app/recovery_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backup/backup_service.h"
#include "backup/damaged_database.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "utils/codes.h"
#include "widgets/theme.h"

namespace krestal {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedPromptsScope;
using testing::TestDatabase;

// Plain text that stands in for the database content. It doubles as a fingerprint: finding exactly
// these bytes shows where the damaged file ended up.
constexpr const char* DAMAGED = "Бележки, записани върху базата.";

// Each test starts from a working database, damages its file and then opens the window. Buttons
// are pressed through Tk's "invoke", while the scripted prompts supply the answers and record in
// asked what was shown.
class RecoveryWindowTest : public ::testing::Test {
  protected:
    // The account is saved while the file is still healthy. It is the record by which a restored
    // copy can be told from a new, empty base.
    RecoveryWindowTest() {
        configure_styles(interp);
        db().save_account("Банка", ACCOUNT_BANK);
    }

    Database& db() { return database.db(); }
    fs::path backups() { return database.folder() / "Backups"; }

    // Truncating drops the old content completely, so nothing of the database survives behind the
    // text. The temporary stream closes at the end of the statement, so the bytes are on file
    // before a window reads them.
    void damage_working_file() {
        std::ofstream(db().path, std::ios::binary | std::ios::trunc) << DAMAGED;
    }

    // The files in "Backups" that a recovery set aside.
    std::vector<fs::path> set_aside() {
        std::vector<fs::path> found;
        // Iterating a folder that does not exist throws, and without a backup or a recovery there
        // may be none.
        if (!fs::exists(backups())) return found;
        for (const auto& entry : fs::directory_iterator(backups())) {
            if (entry.path().filename().string().starts_with("повредена-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Reads in binary so the comparison is exact. A missing file yields an empty string, which
    // differs from DAMAGED.
    static std::string bytes_of(const fs::path& file) {
        std::ifstream input(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(input), {}};
    }

    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
};

TEST_F(RecoveryWindowTest, TheNewestCopyIsOfferedFirstAndBringsItsDataBack) {
    // The copy has to be made before the damage, or it would hold no usable data.
    BackupService(db()).create_automatic_backup();
    damage_working_file();
    RecoveryWindow window(interp, ".", db());
    const std::string description = interp.text({window.copy_button() + "_text", "cget", "-text"});
    EXPECT_TRUE(description.starts_with("Дневно копие от ")) << description;
    // Only an account was saved, so the copy is described as having no movements.
    EXPECT_NE(description.find("движения: 0"), std::string::npos) << description;

    interp.call({window.copy_button(), "invoke"});

    EXPECT_TRUE(window.result);
    EXPECT_FALSE(window.exists());
    // Exactly one file is required before it is indexed. Its content shows that the damaged file
    // was moved aside unchanged rather than overwritten.
    ASSERT_EQ(set_aside().size(), 1u);
    EXPECT_EQ(bytes_of(set_aside()[0]), DAMAGED);
    ASSERT_EQ(prompts->asked.size(), 1u);
    EXPECT_EQ(prompts->asked[0].title, "Готово");
    EXPECT_TRUE(prompts->asked[0].message.starts_with("Данните са възстановени."));
    // The closing message names the full path, so the user can find the damaged file.
    EXPECT_NE(prompts->asked[0].message.find(set_aside()[0].string()), std::string::npos);
    // The database is initialised again on the restored file before it is queried.
    db().initialize();
    ASSERT_EQ(db().list_accounts().size(), 1u);
    EXPECT_EQ(db().list_accounts()[0].name, "Банка");
}

TEST_F(RecoveryWindowTest, AFailedWayBackLeavesTheDamagedFileInPlaceAndTheWindowOpen) {
    damage_working_file();
    RecoveryWindow window(interp, ".", db());
    EXPECT_EQ(interp.text({window.copy_button(), "state"}), "disabled") << "no copy to offer";

    // The extension is the expected one but the content is not an archive, so the refusal has to
    // come from reading the file.
    const fs::path not_an_archive = database.folder() / "бележки.krestalbackup";
    std::ofstream(not_an_archive) << "не е архив";
    prompts->text_answers.push_back(not_an_archive.string());
    interp.call({window.archive_button(), "invoke"});

    EXPECT_TRUE(window.exists());
    EXPECT_FALSE(window.result);
    // The first prompt is the one answered with the path, the second reports the failure.
    ASSERT_EQ(prompts->asked.size(), 2u);
    EXPECT_EQ(prompts->asked[1].kind, "error");
    EXPECT_EQ(prompts->asked[1].title, "Данните не бяха възстановени");
    EXPECT_EQ(bytes_of(db().path), DAMAGED);
    EXPECT_TRUE(set_aside().empty());

    // Declining the new base changes nothing either; accepting it sets the file aside.
    prompts->yes_no_answers = {false, true};
    interp.call({window.new_button(), "invoke"});
    EXPECT_EQ(bytes_of(db().path), DAMAGED);
    interp.call({window.new_button(), "invoke"});
    EXPECT_TRUE(window.result);
    // Two prompts so far, one for the declined question, then a question and a final message for
    // the accepted one: five, with the message at index 4.
    ASSERT_EQ(prompts->asked.size(), 5u);
    EXPECT_TRUE(prompts->asked[4].message.starts_with("Създадена е нова, празна база"))
        << prompts->asked[4].message;
    // Setting the file aside leaves nothing at the working path.
    EXPECT_FALSE(fs::exists(db().path));
    ASSERT_EQ(set_aside().size(), 1u);
    EXPECT_EQ(bytes_of(set_aside()[0]), DAMAGED);
}

TEST_F(RecoveryWindowTest, ClosingChangesNothing) {
    damage_working_file();
    RecoveryWindow window(interp, ".", db());
    interp.call({window.close_button(), "invoke"});
    EXPECT_FALSE(window.result);
    EXPECT_FALSE(window.exists());
    EXPECT_EQ(bytes_of(db().path), DAMAGED);
    // The file is still recognised as damaged, so closing neither repaired nor replaced it.
    EXPECT_TRUE(is_damaged_database(db().path));
}

}  // namespace
}  // namespace krestal
