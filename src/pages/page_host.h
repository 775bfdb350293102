#pragma once

namespace krestal {

// What a page needs of the main window. Pages depend on this rather than on the
// window itself, so a page can be built and tested without the whole window.
class PageHost {
  public:
    virtual ~PageHost() = default;
    // Reloads every page; called after every successful change.
    virtual void refresh_all() = 0;
    // Called by the backup page after the database has been reset.
    virtual void handle_database_reset() = 0;
    // Called by the backup page after a restore: the restored data may carry
    // another base currency, which every page and the sidebar must show.
    virtual void handle_database_restore() = 0;
    // Called when a page finds the file damaged (its checks fail): the way
    // back is offered as at start.
    virtual void handle_damaged_database() = 0;
};

}  // namespace krestal
