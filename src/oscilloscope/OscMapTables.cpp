/*
 * Moves the petrol and gas maps between point vectors and the fixed tables of a recording header.
 * The double tables are indexed by x in tenths and hold y, while the byte tables are indexed by y
 * and hold x in tenths, so the two forms are not interchangeable. In both, petrol comes before gas
 * on reading and writing alike.
 */
#include "OscMapTables.h"

#include "OscFieldTable.h"

#include <array>
#include <cmath>
#include <stdexcept>

namespace osc {
namespace {

// The x values stay zero until all of y has been read, so a read that throws leaves no point
// placed. An entry of 5.2 in slot 37 becomes the point (3.7, 5.2).
void ReadDoubleTable(TSerializacjaDanych& in, std::vector<double>& x, std::vector<double>& y) {
    x.assign(kMapPoints, 0.0);
    y.resize(kMapPoints);
    for (std::size_t i = 0; i < kMapPoints; ++i) {
        y[i] = in.ReadDouble();
    }
    for (std::size_t i = 0; i < kMapPoints; ++i) {
        // NaN compares false: no point.
        x[i] = y[i] > 0.01 ? static_cast<double>(i) / 10.0 : 0.0;
    }
}

void WriteDoubleTable(TSerializacjaDanych& out, const std::vector<double>& x, const std::vector<double>& y) {
    std::array<double, kMapPoints> table{};
    for (std::size_t j = 0; j < x.size() && j < y.size(); ++j) {
        // Written as a negation so that a NaN x is skipped too. Points that were read back with x
        // 0 also drop out here, and their slots are written as 0.0.
        if (!(x[j] > 0.01)) {
            continue;
        }
        // Rounding absorbs the floating-point error of x x 10, so an x made from slot 37 returns
        // to slot 37.
        const double slot = std::nearbyint(x[j] * 10.0);
        // An x of 25.54 still lands in slot 255, 25.6 does not fit, and infinity is refused as
        // well.
        if (!(slot < static_cast<double>(kMapPoints))) {
            throw std::out_of_range("vector");
        }
        table[static_cast<std::size_t>(slot)] = y[j];
    }
    for (const double entry : table) {
        out.WriteDouble(entry);
    }
}

// Unlike the double form, points with x 0 are not skipped and can replace an earlier point. The
// point (3.7, 40.2) stores 37 in slot 40.
std::array<std::uint8_t, kMapPoints> ByteTable(const std::vector<double>& x, const std::vector<double>& y) {
    std::array<std::uint8_t, kMapPoints> table{};
    for (std::size_t k = 0; k < x.size() && k < y.size(); ++k) {
        table[RoundedByte(y[k])] = RoundedByte(x[k] * 10.0);
    }
    return table;
}

// Always yields 256 points; a byte of 0 gives one with x 0, and the largest x is 25.5.
void TakeByteTable(const std::array<std::uint8_t, kMapPoints>& table, std::vector<double>& x,
                   std::vector<double>& y) {
    x.resize(kMapPoints);
    y.resize(kMapPoints);
    for (std::size_t i = 0; i < kMapPoints; ++i) {
        x[i] = static_cast<double>(table[i]) / 10.0;
        y[i] = static_cast<double>(i);
    }
}

} // namespace

void ReadDoubleMapTables(TSerializacjaDanych& in, std::vector<double>& petrolX, std::vector<double>& petrolY,
                         std::vector<double>& gasX, std::vector<double>& gasY) {
    ReadDoubleTable(in, petrolX, petrolY);
    ReadDoubleTable(in, gasX, gasY);
}

// Each table is checked just before it is written, so a gas point out of range raises after the
// petrol table has gone out.
void WriteDoubleMapTables(TSerializacjaDanych& out, const std::vector<double>& petrolX,
                          const std::vector<double>& petrolY, const std::vector<double>& gasX,
                          const std::vector<double>& gasY) {
    WriteDoubleTable(out, petrolX, petrolY);
    WriteDoubleTable(out, gasX, gasY);
}

void ReadByteMapTables(TSerializacjaDanych& in, std::vector<double>& petrolX, std::vector<double>& petrolY,
                       std::vector<double>& gasX, std::vector<double>& gasY) {
    std::array<std::uint8_t, kMapPoints> petrol{};
    std::array<std::uint8_t, kMapPoints> gas{};
    // Both tables are read before any vector changes, so a read that throws leaves the caller's
    // maps as they were.
    in.ReadBuffer(petrol.data(), static_cast<int>(petrol.size()));
    in.ReadBuffer(gas.data(), static_cast<int>(gas.size()));
    TakeByteTable(petrol, petrolX, petrolY);
    TakeByteTable(gas, gasX, gasY);
}

void WriteByteMapTables(TSerializacjaDanych& out, const std::vector<double>& petrolX,
                        const std::vector<double>& petrolY, const std::vector<double>& gasX,
                        const std::vector<double>& gasY) {
    const std::array<std::uint8_t, kMapPoints> petrol = ByteTable(petrolX, petrolY);
    const std::array<std::uint8_t, kMapPoints> gas = ByteTable(gasX, gasY);
    out.WriteBuffer(petrol.data(), static_cast<int>(petrol.size()));
    out.WriteBuffer(gas.data(), static_cast<int>(gas.size()));
}

// Checks sizes only: tables read without a single point still count as complete.
bool MapsComplete(const std::vector<double>& petrolX, const std::vector<double>& petrolY,
                  const std::vector<double>& gasX, const std::vector<double>& gasY) {
    return petrolX.size() == kMapPoints && petrolY.size() == kMapPoints && gasX.size() == kMapPoints &&
           gasY.size() == kMapPoints;
}

} // namespace osc
