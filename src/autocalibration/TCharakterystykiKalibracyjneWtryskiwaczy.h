#pragma once

#include <cstdint>
#include <vector>

/// The built-in calibration curves of 19 gas-injector types: for each, the shape of the
/// multiplier (Y) over the petrol injection time in ms (X), from 0 to 25.5 ms. The type is
/// the option value of the injector-type parameter (112) as a whole number. The curves are
/// constants; every lookup returns new vectors, empty for a type without a curve.
class TCharakterystykiKalibracyjneWtryskiwaczy {
public:
    [[nodiscard]] bool HasCharacteristic(std::uint32_t type) const;
    [[nodiscard]] std::vector<double> GetX(std::uint32_t type) const;
    [[nodiscard]] std::vector<double> GetY(std::uint32_t type) const;
};
