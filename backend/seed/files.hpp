// The data files of backend/seed/, built into the program by embed.cmake.
#pragma once

#include <string_view>

// The content of one file, by its name ("english.json"); empty when there is no such file.
std::string_view seed_file(std::string_view name);
