#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "tk/obj.h"

namespace krestal {

// The labels of a drop-down's (label, value) pairs, in order, as one Tcl list.
template <class Map>
tk::Obj labels_of(const Map& map) {
    std::vector<tk::Obj> labels;
    for (const auto& entry : map) labels.emplace_back(entry.first);
    return tk::Obj::list(labels);
}

// The id paired with `label`, absent when no pair has it.
template <class Map>
std::optional<Id> id_for_label(const Map& map, const std::string& label) {
    for (const auto& [key, id] : map) {
        if (key == label) return id;
    }
    return std::nullopt;
}

}  // namespace krestal
