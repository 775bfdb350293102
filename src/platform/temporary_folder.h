#pragma once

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

}  // namespace krestal::platform
