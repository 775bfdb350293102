#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_service.h"
#include "pages/base_page.h"
#include "tk/background_task.h"
#include "widgets/tree_rows.h"

namespace krestal {

// The backup and database page: where the data lies, backup archives and their
// restore, the portable package, the reset for a new start and the data checks.
// Every action reports its outcome, failures included, in a message box.
// The checks run on a thread of their own, so the page shows at once; their
// rows say that they run until the findings are in.
class BackupPage : public BasePage {
  public:
    BackupPage(tk::Interp& interp, const std::string& parent, const Database& database,
               PageHost& app);

    // Runs the checks again; the findings fill the table when they are in.
    void refresh() override;
    // Whether the checks run, their findings not yet shown.
    bool checking() const { return checking_; }
    // Called on the checks' thread at each run, once their connection is
    // open; tests hold the checks there.
    void hold_checks_with(std::function<void(std::stop_token)> hold) { hold_ = std::move(hold); }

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
    using ChecksTask = tk::BackgroundTask<std::optional<std::vector<HealthCheck>>>;

    void show_checking();
    void show_checks(const std::vector<HealthCheck>& checks);
    // Stops checks that run (their findings are dropped); whether any ran.
    bool stop_checks();
    // Runs an action that replaces the database file, with no check reading it.
    void replacing_the_file(const std::function<void()>& replace);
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
    std::function<void(std::stop_token)> hold_;
    bool checking_ = false;
    // Last: ended, and its thread joined, before anything its delivery uses.
    std::unique_ptr<ChecksTask> checks_;
};

}  // namespace krestal
