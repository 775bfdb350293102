/*
 * Holds the one set of prompts in force; asking before one is installed throws, and installing
 * hands the previous set to the caller.
 */
#include "tk/prompts.h"

#include <stdexcept>

namespace krestal::tk {

namespace {
std::unique_ptr<Prompts>& current() {
    static std::unique_ptr<Prompts> instance;
    return instance;
}
}  // namespace

Prompts& prompts() {
    if (!current()) throw std::logic_error("no prompts installed");
    return *current();
}

std::unique_ptr<Prompts> install_prompts(std::unique_ptr<Prompts> replacement) {
    std::swap(current(), replacement);
    return replacement;
}

}  // namespace krestal::tk
