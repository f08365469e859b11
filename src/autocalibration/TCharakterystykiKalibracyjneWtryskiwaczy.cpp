/*
 * Keeps a constant table of curves keyed by type number and hands out one axis at a time. The
 * three methods share one search, so they agree on which types exist, and a caller pairs the X and
 * Y of a type by index.
 */
#include "TCharakterystykiKalibracyjneWtryskiwaczy.h"

#include <algorithm>
#include <array>

namespace {

// One curve as two parallel lists: y[i] belongs to x[i], so both need the same length, and x rises
// from 0.0 to 25.5.
struct TCurve {
    std::uint32_t type;
    std::vector<double> x;
    std::vector<double> y;
};

// The table is built on the first call and lives until the program exits, so pointers into it stay
// valid. Its size stands in the return type and in the definition, and both must change with the
// rows: a surplus row does not compile, while a missing one leaves an entry of type 0 with empty
// lists.
const std::array<TCurve, 19>& Curves() {
    // clang-format off
    static const std::array<TCurve, 19> curves = {{
    {11, {0.0, 2.4, 3.2, 4.8, 5.9, 8.2, 10.6, 15.0, 25.5}, {1.11, 1.11, 1.12, 1.18, 1.19, 1.19, 1.15, 1.09, 1.06}},
    {13, {0.0, 2.5, 5.2, 7.8, 10.4, 13.0, 25.5},            {1.15, 1.15, 1.21, 1.19, 1.13, 1.08, 1.04}},
    {15, {0.0, 3.2, 5.2, 7.8, 10.4, 13.0, 25.5},            {1.3, 1.3, 1.25, 1.15, 1.09, 1.07, 1.03}},
    {18, {0.0, 2.1, 4.0, 5.3, 7.9, 10.5, 14.6, 25.5},       {1.12, 1.12, 1.15, 1.15, 1.12, 1.07, 0.99, 0.97}},
    {19, {0.0, 5.5, 8.2, 10.8, 15.2, 25.5},                 {1.35, 1.35, 1.3, 1.23, 1.1, 1.04}},
    {21, {0.0, 2.9, 5.1, 7.6, 12.6, 25.5},                  {1.42, 1.42, 1.36, 1.3, 1.21, 1.14}},
    {22, {0.0, 2.4, 3.9, 5.2, 7.8, 10.4, 13.0, 25.5},       {1.17, 1.17, 1.16, 1.15, 1.1, 1.05, 1.03, 1.02}},
    {23, {0.0, 3.0, 5.3, 7.9, 10.5, 13.5, 25.5},            {1.2, 1.2, 1.19, 1.13, 1.09, 1.09, 1.09}},
    {24, {0.0, 2.9, 3.2, 4.2, 5.5, 8.2, 13.6, 25.5},        {1.7, 1.7, 1.65, 1.43, 1.3, 1.22, 1.2, 1.19}},
    {25, {0.0, 2.9, 5.2, 10.1, 25.5},                       {1.35, 1.35, 1.25, 1.16, 1.13}},
    {26, {0.0, 2.6, 4.0, 5.3, 7.9, 10.5, 13.1, 14.9, 25.5}, {1.39, 1.39, 1.39, 1.37, 1.33, 1.27, 1.19, 1.15, 1.09}},
    {28, {0.0, 3.1, 4.8, 8.0, 11.0, 14.3, 25.5},            {1.38, 1.38, 1.36, 1.3, 1.2, 1.14, 1.1}},
    {29, {0.0, 2.9, 4.8, 6.3, 8.0, 10.2, 13.2, 25.5},       {1.35, 1.35, 1.43, 1.44, 1.43, 1.39, 1.29, 1.27}},
    {30, {0.0, 3.0, 5.3, 7.9, 10.5, 13.5, 25.5},            {1.2, 1.2, 1.19, 1.13, 1.09, 1.09, 1.09}},
    {31, {0.0, 3.2, 4.3, 6.4, 8.5, 10.6, 14.2, 25.5},       {1.35, 1.35, 1.34, 1.33, 1.29, 1.24, 1.11, 1.1}},
    {32, {0.0, 3.2, 4.3, 6.4, 8.5, 10.6, 14.2, 25.5},       {1.32, 1.32, 1.32, 1.31, 1.29, 1.22, 1.06, 1.06}},
    {33, {0.0, 3.2, 4.3, 6.4, 8.5, 10.6, 14.2, 25.5},       {1.48, 1.49, 1.46, 1.4, 1.29, 1.23, 1.11, 1.11}},
    {34, {0.0, 2.8, 3.7, 5.5, 7.3, 9.1, 11.2, 25.5},        {1.3, 1.3, 1.31, 1.29, 1.25, 1.19, 0.99, 0.99}},
    {35, {0.0, 2.8, 3.7, 5.5, 7.4, 10.4, 15.2, 25.5},       {1.51, 1.51, 1.48, 1.42, 1.3, 1.24, 1.15, 1.14}},
    }};
    // clang-format on
    return curves;
}

// Searches by value because the type numbers have gaps: 11 and 13 exist, 12 gives null. The first
// match wins, so a second row with the same type would never be found.
const TCurve* Find(std::uint32_t type) {
    const auto& curves = Curves();
    const auto* it = std::find_if(curves.begin(), curves.end(),
                                  [type](const TCurve& curve) { return curve.type == type; });
    return it != curves.end() ? &*it : nullptr;
}

} // namespace

bool TCharakterystykiKalibracyjneWtryskiwaczy::HasCharacteristic(std::uint32_t type) const {
    return Find(type) != nullptr;
}

std::vector<double> TCharakterystykiKalibracyjneWtryskiwaczy::GetX(std::uint32_t type) const {
    const TCurve* curve = Find(type);
    return curve != nullptr ? curve->x : std::vector<double>{};
}

// Matches GetX point for point: for type 25, X 2.9 goes with Y 1.35 and X 10.1 with Y 1.16.
std::vector<double> TCharakterystykiKalibracyjneWtryskiwaczy::GetY(std::uint32_t type) const {
    const TCurve* curve = Find(type);
    return curve != nullptr ? curve->y : std::vector<double>{};
}
