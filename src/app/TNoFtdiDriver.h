#pragma once

#include "TFtdiDriver.h"

/// An FTDI driver that sees no converter: the FTDI port of a run that uses only the serial
/// ports it was given. Every call on a converter fails as "not found".
class TNoFtdiDriver final : public TFtdiDriver {
public:
    static constexpr TStatus kNotFound = 2;

    TStatus OpenBySerialNumber(const std::string& /*serialNumber*/) override { return kNotFound; }
    TStatus SetBaudRate(std::uint32_t /*baud*/) override { return kNotFound; }
    TStatus SetLineFormat(std::uint8_t /*dataBits*/, TFtdiStopBits /*stopBits*/,
                          TFtdiParity /*parity*/) override {
        return kNotFound;
    }
    TStatus SetFlowControl(TFtdiFlowControl /*flow*/, std::uint8_t /*xon*/, std::uint8_t /*xoff*/) override {
        return kNotFound;
    }
    TStatus PollModemStatus() override { return kNotFound; }
    TStatus SetTimeouts(std::uint32_t /*readMs*/, std::uint32_t /*writeMs*/) override { return kNotFound; }
    TStatus SetLatencyTimer(std::uint8_t /*ms*/) override { return kNotFound; }
    TStatus Purge(bool /*receive*/, bool /*transmit*/) override { return kNotFound; }
    TStatus Read(std::uint8_t* /*buffer*/, std::uint32_t /*count*/, std::uint32_t& got) override {
        got = 0;
        return kNotFound;
    }
    TStatus Write(const std::uint8_t* /*buffer*/, std::uint32_t /*count*/, std::uint32_t& written) override {
        written = 0;
        return kNotFound;
    }
    TStatus GetQueueStatus(std::uint32_t& receiveQueue) override {
        receiveQueue = 0;
        return kNotFound;
    }
    TStatus Close() override { return 0; }
    TStatus CountDevices(std::uint32_t& count) override {
        count = 0;
        return 0;
    }
    TStatus ListSerialNumbers(std::vector<std::string>& serialNumbers) override {
        serialNumbers.clear();
        return 0;
    }
    TStatus ListDescriptions(std::vector<std::string>& descriptions) override {
        descriptions.clear();
        return 0;
    }
    [[nodiscard]] std::string GetErrorText() const override {
        return "No FTDI converter is used in this run";
    }
};
