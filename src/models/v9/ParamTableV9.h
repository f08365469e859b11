#pragma once

#include "TableRowV2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// The generation numbers that generation-9 and generation-10 models show in parameter 1.
inline constexpr double kModelVersionV9 = 9.0;
inline constexpr double kModelVersionV10 = 10.0;

/// The read of the controller's highest injector-type index: one data byte 0, one answer byte.
inline constexpr std::uint8_t kMaxInjectorIndexCommand = 125;
/// The injector-characteristics read (command 118) answers eight bytes from generation 9 on.
inline constexpr std::size_t kInjectorCharacteristicsLengthV9 = 8;
/// An injector-type code that no entry of the table has reads as this from generation 9 on.
inline constexpr double kUnknownInjectorTypeV9 = -1.0;

/// The parameters generation 9 adds, in registration order: the three characteristic sets of
/// characteristics 40 to 63 and the highest injector-type index. Only answers fill them.
[[nodiscard]] const std::vector<TParamRowV2>& ParamTableV9();

/// What generation 9 adds to the injector types (31 to 34).
[[nodiscard]] const TParamAdditionRow& InjectorAdditionV9();
/// What generation 10 adds to the gas-level sensor types (14 to 18; the codes are not the
/// values).
[[nodiscard]] const TParamAdditionRow& LevelSensorAdditionV10();
/// What generation 10 adds to the injector types (35).
[[nodiscard]] const TParamAdditionRow& InjectorAdditionV10();

/// The gas-level sensor type "ROCHESTER": its code and value, which the generation-10 logic
/// offers only on the hardware that has it.
inline constexpr std::uint8_t kRochesterCode = 122;
inline constexpr double kRochesterValue = 18.0;
inline constexpr const char* kRochesterText = "ROCHESTER";
