#pragma once

#include <memory>
#include <string>

#include "backup/backup_service.h"
#include "pages/base_page.h"
#include "widgets/tree_rows.h"

namespace krestal {

// The backup and database page: where the data lies, backup archives and their
// restore, the portable package, the reset for a new start and the data checks.
// Every action reports its outcome, failures included, in a message box.
class BackupPage : public BasePage {
  public:
    BackupPage(tk::Interp& interp, const std::string& parent, const Database& database,
               PageHost& app);

    // Reloads the checks table.
    void refresh() override;

    void _backup();
    void _restore();
    void _portable();
    void _reset();

    // Widget paths, for inspection (tests, screenshots).
    std::string database_path_label() const { return path() + ".info.database"; }
    std::string backups_path_label() const { return path() + ".info.backups"; }
    std::string backup_button() const { return path() + ".actions.backup"; }
    std::string restore_button() const { return path() + ".actions.restore"; }
    std::string portable_button() const { return path() + ".actions.portable"; }
    std::string reset_button() const { return path() + ".reset.button"; }
    const std::string& tree() const { return tree_; }
    // The whole details of the failing checks that run to several lines.
    std::string details_label() const { return path() + ".checks.details"; }

  private:
    // The checks' longer findings under the table; none when empty.
    void show_details(const std::string& details);
    void build_information_card();
    void build_actions();
    void build_reset_card();
    void build_checks_card();
    // The restore question, built from the archive's manifest.
    static std::string restore_question(const BackupManifest& manifest);

    BackupService backups_;
    std::string tree_;
    std::unique_ptr<TreeRows> rows_;
};

}  // namespace krestal
