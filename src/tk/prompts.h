#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace krestal::tk {

struct FileType {
    std::string label;    // "CSV файл"
    std::string pattern;  // "*.csv"
};

struct FileDialogOptions {
    std::string title;
    std::string default_extension;
    std::vector<FileType> file_types;
    std::string initial_file;
};

// Message boxes, file dialogs and the one-line prompt, each owned by a parent
// window. The program uses the Tk implementation; tests install a scripted one.
class Prompts {
  public:
    virtual ~Prompts() = default;
    virtual void information(const std::string& parent, const std::string& title,
                             const std::string& message) = 0;
    virtual void error(const std::string& parent, const std::string& title,
                       const std::string& message) = 0;
    virtual bool ask_yes_no(const std::string& parent, const std::string& title,
                            const std::string& message) = 0;
    // Yes or no, or absent when the user cancelled (Escape): nothing is to be done.
    virtual std::optional<bool> ask_yes_no_cancel(const std::string& parent,
                                                  const std::string& title,
                                                  const std::string& message) = 0;
    // The chosen path, or absent when the dialog was cancelled.
    virtual std::optional<std::string> save_file(const std::string& parent,
                                                 const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> open_file(const std::string& parent,
                                                 const FileDialogOptions& options) = 0;
    // One line of text, or absent when cancelled.
    virtual std::optional<std::string> ask_string(const std::string& parent,
                                                  const std::string& title,
                                                  const std::string& prompt,
                                                  const std::string& initial) = 0;
};

// The prompts in force for the whole program.
Prompts& prompts();
// Installs new prompts; returns the previous ones.
std::unique_ptr<Prompts> install_prompts(std::unique_ptr<Prompts> replacement);

// Installs prompts for the life of the object and puts the previous ones back,
// so no prompt outlives the interpreter it shows its boxes on.
class PromptsScope {
  public:
    explicit PromptsScope(std::unique_ptr<Prompts> prompts)
        : previous_(install_prompts(std::move(prompts))) {}
    ~PromptsScope() { install_prompts(std::move(previous_)); }
    PromptsScope(const PromptsScope&) = delete;
    PromptsScope& operator=(const PromptsScope&) = delete;

  private:
    std::unique_ptr<Prompts> previous_;
};

}  // namespace krestal::tk
