#pragma once

#include <array>

// The texts of this edition that its distributor owns: the contact lines and the web
// address of the about box. The web address is also the one the program's messages quote.
// A distributor changes them here and nowhere else.
namespace zemo_edition {

inline constexpr const char* kWebAddress = "https://zemo.example/";

inline constexpr std::array<const char*, 3> kContactLines = {
    "The Zemo project",
    "Programs for sequential LPG/CNG",
    "gas-injection controllers",
};

} // namespace zemo_edition
