#pragma once

// The backup page on a test database with one account, a stand-in for the
// main window, and the means to answer the page's questions and dialogs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backup/backup_service.h"
#include "pages/backup_page.h"
#include "platform/temporary_folder.h"
#include "platform/zip_archive.h"
#include "support/file_bytes.h"
#include "support/page_support.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "tk/interp.h"
#include "tk/program_window.h"
#include "utils/codes.h"
#include "widgets/theme.h"

namespace krestal::testing {

namespace fs = std::filesystem;

inline const std::string RESTORE_FAILED = "Архивът не може да бъде възстановен";

// Reloads what the main window would reload (this page, the one on top) and
// counts what the page asked of it.
struct RecordingHost : PageHost {
    std::function<void()> reload;
    int refreshes = 0;
    int resets = 0;
    int restores = 0;
    int damage_reports = 0;
    std::thread::id damage_reported_on;
    void handle_damaged_database() override {
        ++damage_reports;
        damage_reported_on = std::this_thread::get_id();
    }
    void refresh_all() override {
        ++refreshes;
        if (reload) reload();
    }
    void handle_database_reset() override {
        ++resets;
        if (reload) reload();
    }
    void handle_database_restore() override {
        ++restores;
        if (reload) reload();
    }
};

class BackupPageTest : public ::testing::Test {
  protected:
    BackupPageTest() : scratch("veltrano-backup-page-") {
        configure_styles(interp);
        interp.call({"wm", "geometry", ".", "1190x880"});
        db().save_account("Банка", ACCOUNT_BANK);
    }

    BackupPage& page() {
        if (!page_) {
            page_ = std::make_unique<BackupPage>(interp, ".", db(), host);
            interp.call({"pack", page_->path(), "-fill", "both", "-expand", 1});
            host.reload = [this] { page_->refresh(); };
        }
        return *page_;
    }

    Database& db() { return database.db(); }

    std::vector<std::string> list(const tk::Obj& value) {
        std::vector<std::string> texts;
        for (const tk::Obj& element : value.elements()) texts.push_back(element.str());
        return texts;
    }

    std::vector<TreeRow> rows() { return tree_rows(interp, page().tree()); }

    // Runs the checks as showing the page does, and waits for their findings.
    void check_now() {
        page().refresh();
        EXPECT_TRUE(run_event_loop_until(interp, [this] { return !page().checking(); }));
    }

    // A transfer with one leg only: the transfers' check fails.
    void add_one_leg_transfer() {
        database.exec(
            "INSERT INTO cash_transactions (transaction_date, account_id, direction, "
            "transaction_type, amount_minor, currency_id, base_amount_minor, transfer_group) "
            "VALUES ('2025-01-10', 1, 2, 3, 5000, 1, 5000, 'one-leg')");
    }

    // Bytes in the middle of the file's last page: its cells no longer add up,
    // which the integrity check finds.
    void damage_a_page() {
        database.exec(
            "INSERT INTO counterparties (name) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 1999) SELECT 'Контрагент за много страници ' || i "
            "FROM n");
        database.scalar("PRAGMA wal_checkpoint(TRUNCATE)");
        const fs::path file = database.folder() / "test.db";
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(static_cast<std::streamoff>(fs::file_size(file)) - 2000);
        bytes.write(std::string(100, 'A').data(), 100);
    }

    std::vector<std::string> account_names() {
        std::vector<std::string> names;
        for (const AccountView& account : db().list_accounts()) names.push_back(account.name);
        return names;
    }

    // The names in the automatic backup folder that match a pattern.
    std::vector<std::string> backups_matching(const std::string& pattern) {
        std::vector<std::string> names;
        const fs::path folder = database.folder() / "Backups";
        if (!fs::exists(folder)) return names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, std::regex(pattern))) names.push_back(name);
        }
        return names;
    }

    // An archive made of the given entries, written as the program writes them.
    fs::path archive_of(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
        const fs::path file = scratch.path() / name;
        ZipWriter archive(file);
        for (const auto& [entry, text] : entries) archive.add_text(entry, text);
        archive.close();
        return file;
    }

    // A snapshot of the working data and a manifest holding only the keys that
    // an inspection needs and the creation time when given, whose database is
    // `database_bytes` when given.
    fs::path archive_with_bare_manifest(const std::string& name,
                                        std::optional<std::string> database_bytes = {},
                                        std::optional<std::string> created_at = {}) {
        if (!database_bytes) database_bytes = read_bytes(db().backup_to(scratch.path() / "s.db"));
        const fs::path bytes_file = scratch.path() / "bytes.db";
        std::ofstream(bytes_file, std::ios::binary) << *database_bytes;
        BackupManifest manifest;
        manifest["format"] = "KrestalBackup";
        manifest["database_sha256"] = BackupService::_sha256(bytes_file);
        if (created_at) manifest["created_at"] = *created_at;
        return archive_of(
            name, {{"krestal.db", *database_bytes}, {"manifest.json", manifest_text(manifest)}});
    }

    // Runs `action` on the reset dialog once it is open, which is while the
    // page waits for it to close.
    void when_dialog_opens(std::function<void(const std::string&)> action) {
        interp.after(20, [this, action] {
            for (const std::string& child :
                 list(interp.call({"winfo", "children", page().path()}))) {
                if (interp.text({"winfo", "class", child}) == tk::PROGRAM_WINDOW_CLASS) {
                    action(child);
                    return;
                }
            }
            when_dialog_opens(action);
        });
    }

    // The first descendant of a Tk class whose -text is `text` (any text when empty).
    std::string find_widget(const std::string& parent, const std::string& widget_class,
                            const std::string& text = "") {
        for (const std::string& child : list(interp.call({"winfo", "children", parent}))) {
            if (interp.text({"winfo", "class", child}) == widget_class &&
                (text.empty() || interp.text({child, "cget", "-text"}) == text)) {
                return child;
            }
            std::string found = find_widget(child, widget_class, text);
            if (!found.empty()) return found;
        }
        return "";
    }

    // Answers the reset dialog as a person would: currency, phrase, button.
    void confirm_reset_with(const std::string& currency_label) {
        when_dialog_opens([this, currency_label](const std::string& dialog) {
            interp.call({find_widget(dialog, "TCombobox"), "set", currency_label});
            interp.call({find_widget(dialog, "TEntry"), "insert", 0, "нова база"});
            interp.call({find_widget(dialog, "TButton", "Създай нова база"), "invoke"});
            // A button that did not close the dialog fails the test instead of hanging it.
            if (interp.exists(dialog)) interp.call({"destroy", dialog});
        });
    }

    TestDatabase database;
    tk::Interp interp;
    ScriptedPromptsScope prompts;
    RecordingHost host;
    platform::TemporaryFolder scratch;
    std::unique_ptr<BackupPage> page_;
};

}  // namespace krestal::testing
