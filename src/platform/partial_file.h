#pragma once

#include <filesystem>

namespace krestal::platform {

// A file that is written under a temporary name beside its destination
// ("<destination>.part") and renamed over the destination only once complete,
// so a write that is killed halfway never leaves a partial file under the
// final name. A ".part" file left by such a kill is replaced by the next write;
// one that is never committed is removed when the object goes.
class PartialFile {
  public:
    explicit PartialFile(std::filesystem::path destination);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Where to write.
    const std::filesystem::path& path() const { return partial_; }
    // Renames the written file over the destination; returns the destination.
    const std::filesystem::path& commit();

  private:
    std::filesystem::path destination_;
    std::filesystem::path partial_;
    bool committed_ = false;
};

}  // namespace krestal::platform
