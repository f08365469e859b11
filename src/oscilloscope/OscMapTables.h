#pragma once

#include "TSerializacjaDanych.h"

#include <vector>

/// The petrol and gas maps in recording headers. The maps are points (x, y) with x the
/// injection time in milliseconds; the tables keep them by slots of 256 entries.
namespace osc {

inline constexpr std::size_t kMapPoints = 256;

/// Two tables of 256 doubles (petrol, then gas); entry i is the y at x = i x 0.1, and an entry
/// of 0.01 or less (or NaN) is a slot without a point, read back with x 0.
void ReadDoubleMapTables(TSerializacjaDanych& in, std::vector<double>& petrolX, std::vector<double>& petrolY,
                         std::vector<double>& gasX, std::vector<double>& gasY);
/// The points with x above 0.01 into their slots x x 10 (rounded, halves to even); a later
/// point in the same slot wins. A slot of 256 or more raises std::out_of_range("vector").
void WriteDoubleMapTables(TSerializacjaDanych& out, const std::vector<double>& petrolX,
                          const std::vector<double>& petrolY, const std::vector<double>& gasX,
                          const std::vector<double>& gasY);
/// Two tables of 256 bytes (petrol, then gas); entry s is the x (in tenths) of the point at y = s.
void ReadByteMapTables(TSerializacjaDanych& in, std::vector<double>& petrolX, std::vector<double>& petrolY,
                       std::vector<double>& gasX, std::vector<double>& gasY);
/// Every point into slot y (rounded, halves to even, saturated to 0..255) with its x in tenths
/// (rounded the same way, saturated to 0..255); a later point in the same slot wins.
void WriteByteMapTables(TSerializacjaDanych& out, const std::vector<double>& petrolX,
                        const std::vector<double>& petrolY, const std::vector<double>& gasX,
                        const std::vector<double>& gasY);
/// All four vectors hold exactly 256 points.
[[nodiscard]] bool MapsComplete(const std::vector<double>& petrolX, const std::vector<double>& petrolY,
                                const std::vector<double>& gasX, const std::vector<double>& gasY);

} // namespace osc
