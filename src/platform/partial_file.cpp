/*
 * Ties the ".part" file to the object's life: commit renames it into place, otherwise the
 * destructor deletes it.
 */
#include "platform/partial_file.h"

#include <system_error>
#include <utility>

namespace krestal::platform {

namespace fs = std::filesystem;

PartialFile::PartialFile(fs::path destination)
    : destination_(std::move(destination)),
      partial_(std::filesystem::path(destination_) += ".part") {
    // What an earlier, killed write left behind.
    fs::remove(partial_);
}

PartialFile::~PartialFile() {
    if (committed_) return;
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove(partial_, ignored);
}

const fs::path& PartialFile::commit() {
    fs::rename(partial_, destination_);
    // Set after the rename, so when that throws the destructor still cleans up.
    committed_ = true;
    return destination_;
}

}  // namespace krestal::platform
