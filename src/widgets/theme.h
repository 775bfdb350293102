#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "tk/interp.h"

namespace krestal {

// The palette: key to colour (#RRGGBB), in its fixed order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 20> COLORS = {{
    {"navy", "#143F46"},          {"navy_dark", "#0E3036"},     {"teal", "#1E7379"},
    {"teal_dark", "#155A60"},     {"aqua", "#59B5CF"},          {"aqua_light", "#EAF7FB"},
    {"background", "#F4F7F9"},    {"surface", "#FFFFFF"},       {"surface_alt", "#F8FAFB"},
    {"border", "#DEE7EB"},        {"border_strong", "#C9D6DB"}, {"text", "#19383F"},
    {"muted", "#6D8087"},         {"danger", "#C9474D"},        {"danger_light", "#FFF2F2"},
    {"warning", "#C38427"},       {"warning_light", "#FFF7E8"}, {"success", "#25845C"},
    {"success_light", "#EAF7F0"}, {"blue", "#4AA9C2"},
}};

// The colour of a palette key; throws std::out_of_range for an unknown key.
std::string_view color(std::string_view key);

// Selects the "clam" theme (when the toolkit has it) and defines every named
// style of the interface on the root window. Called once, before any page.
void configure_styles(tk::Interp& interp, std::string_view root = ".");

// Arial at a size in points, regular or bold, as a Tk font description.
tk::Obj arial(int size);
tk::Obj arial_bold(int size);

// Destroys every child widget of a container; the container itself stays.
void clear_children(tk::Interp& interp, std::string_view container);

}  // namespace krestal
