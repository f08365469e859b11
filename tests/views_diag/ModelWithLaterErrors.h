#pragma once

#include "TVark_v2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TAnswerDecoderV2;

/// A model of a later generation for the error rows it adds, and nothing more: the
/// generation-2 model with the gas-pressure sensor error 1513 (an inverted live bit with one
/// text, as every error flag), the emergency-start maximum 1355 (an offset byte) and count
/// 1356 (a byte), read from live bytes that the generation-2 block leaves to them here.
class ModelWithLaterErrors : public TVark_v2 {
public:
    static constexpr std::size_t kSensorErrorByte = 47;
    static constexpr std::uint8_t kSensorErrorBit = 0x10;
    static constexpr std::size_t kEmergencyMaximumByte = 64;
    static constexpr std::size_t kEmergencyCountByte = 65;

    ModelWithLaterErrors(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~ModelWithLaterErrors() override;

    void DecodeLiveData(const TBytes& payload) override;

private:
    std::unique_ptr<TAnswerDecoderV2> decoder_;
};
