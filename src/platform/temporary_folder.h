#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace krestal::platform {

// A fresh folder in the temporary-files folder whose name starts with a prefix;
// removed with all its content when the object goes, failures included. A
// folder that cannot be made is a StateError that names the temporary-files folder.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(std::string_view prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Removes the folders in the temporary-files folder whose names start with
// `prefix` and that nothing has written for `age`: what a killed process left.
// Folders it cannot remove stay; the next start tries again.
void remove_leftover_folders(std::string_view prefix, std::chrono::seconds age);

}  // namespace krestal::platform
