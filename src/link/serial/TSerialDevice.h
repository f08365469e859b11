#pragma once

#include "TSerialTimeouts.h"

#include <array>
#include <cstdint>
#include <string>

/// A serial device node (a UART, a USB converter, a pseudo-terminal) opened through termios
/// for the controller link: exclusive, raw, never the controlling terminal, and never
/// blocking beyond its time-outs. It keeps the system's error code of its last failing
/// call. A line that hangs up (the cable or converter is pulled, the far end of a
/// pseudo-terminal closes) closes the device by itself, so `IsOpen` then answers false.
class TSerialDevice {
public:
    TSerialDevice() = default;
    TSerialDevice(const TSerialDevice&) = delete;
    TSerialDevice& operator=(const TSerialDevice&) = delete;
    ~TSerialDevice();

    /// Opens the device node for reading and writing, for this program alone. The path is
    /// resolved first (links followed) and opened only when it is a character device under
    /// /dev/; a path with ".." is refused outright. Refuses as well a second open while a
    /// device is held (EBUSY), anything that is not a terminal (ENOTTY) and a device
    /// another program holds (EBUSY). Nothing is opened before these checks.
    [[nodiscard]] bool Open(const std::string& path);
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    void Close();

    /// Raw 8 data bits, no parity, 1 stop bit, no flow control, the receiver on and modem
    /// lines ignored, at the given rate; DTR and RTS are dropped where the device has them.
    /// False (EINVAL) for a rate the system has no setting for.
    [[nodiscard]] bool SetLine(std::uint32_t baud);
    void SetTimeouts(const TSerialTimeouts& timeouts) { timeouts_ = timeouts; }
    /// Discards pending input and output.
    bool Purge();

    /// At most count bytes, within the read time-outs; 0 when nothing came or the line is
    /// gone.
    std::int32_t Read(std::uint8_t* buffer, std::uint32_t count);
    /// Bytes written within the write time-outs.
    std::int32_t Write(const std::uint8_t* buffer, std::uint32_t count);
    /// Bytes waiting in the input queue; notices a line that hung up. The bytes are taken
    /// from the system as they are counted, and the next reads give them first.
    [[nodiscard]] std::uint32_t BytesWaiting();
    /// Sleeps until input arrives, the line hangs up or the milliseconds pass.
    void WaitForInput(int milliseconds);

    /// The system's error code and text of the last failing call (0 when none failed).
    [[nodiscard]] int GetLastError() const { return lastError_; }
    [[nodiscard]] std::string GetLastErrorText() const;

private:
    /// Keeps the error code, and the text to give for it when the system's is not apt.
    bool Fail(int error, std::string text = {});
    /// The line is gone: the device is closed and further calls find it closed.
    void Lose(int error);
    /// Waits for the events, a hang-up or the milliseconds to pass.
    void WaitFor(short events, int milliseconds);

    /// Bytes taken from the system by `BytesWaiting` and not read yet.
    [[nodiscard]] std::uint32_t TakenCount() const {
        return static_cast<std::uint32_t>(takenEnd_ - takenAt_);
    }
    void ForgetTaken();

    int fd_ = -1;
    std::array<std::uint8_t, 4096> taken_{};
    std::size_t takenAt_ = 0;
    std::size_t takenEnd_ = 0;
    int lastError_ = 0;
    std::string lastErrorText_;
    TSerialTimeouts timeouts_;
};
