#pragma once

#include <string>
#include <vector>

#include "db/records.h"

namespace krestal {

// Ids as one JSON array, bound as a single value and read back in SQL with
// json_each: "x IN (SELECT value FROM json_each(:ids))" asks for a window of
// rows by id in one statement, whatever their number.
inline std::string json_id_list(const std::vector<Id>& ids) {
    std::string list = "[";
    for (const Id id : ids) {
        if (list.size() > 1) list += ',';
        list += std::to_string(id);
    }
    list += ']';
    return list;
}

}  // namespace krestal
