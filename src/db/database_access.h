#pragma once

// How the store's own operations reach the file: the definitions of the
// connection scopes that Database declares. Only the store and the archives
// include this; everything else sees db/database.h alone.

#include <SQLiteCpp/SQLiteCpp.h>

#include <type_traits>

#include "db/closing_connection.h"
#include "db/database.h"
#include "db/sqlite_errors.h"

namespace krestal {

template <class Work>
auto Database::transaction(Work&& work) const -> std::invoke_result_t<Work, SQLite::Database&> {
    using Result = std::invoke_result_t<Work, SQLite::Database&>;
    return with_translated_errors(path, [&]() -> Result {
        ClosingConnection connection = connect();
        SQLite::Transaction guard(connection.handle(), SQLite::TransactionBehavior::IMMEDIATE);
        if constexpr (std::is_void_v<Result>) {
            work(connection.handle());
            guard.commit();
        } else {
            Result result = work(connection.handle());
            guard.commit();
            return result;
        }
    });
}

template <class Work>
auto Database::read(Work&& work) const -> std::invoke_result_t<Work, SQLite::Database&> {
    return with_translated_errors(path, [&]() -> std::invoke_result_t<Work, SQLite::Database&> {
        ClosingConnection connection = connect();
        return work(connection.handle());
    });
}

template <class Work>
auto Database::read_snapshot(Work&& work) const -> std::invoke_result_t<Work, SQLite::Database&> {
    return read([&](SQLite::Database& connection) {
        SQLite::Transaction snapshot(connection, SQLite::TransactionBehavior::DEFERRED);
        auto result = work(connection);
        snapshot.commit();
        return result;
    });
}

}  // namespace krestal
