#pragma once

#include "TSerialDevice.h"
#include "TSerialPortEnumerator.h"
#include "TSerialTimeouts.h"
#include "TVirtualVarkCommPort.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>


/// The controller link on a serial port of this computer: a UART, a USB converter that
/// shows up as ttyUSB or ttyACM, or any terminal device given by its path. The line is
/// always 8 data bits, no parity, 1 stop bit, no handshaking, with DTR and RTS held
/// inactive, at 9600, 19200 or 57600 baud. While open, a 1 ms Qt timer runs the scheduler
/// step; reads never wait for bytes that have not arrived, so callers that wait for an
/// answer without an event loop simply keep polling their channel.
class TCommPort_RS232 : public TVirtualVarkCommPort {
public:
    /// Lists ports through Qt SerialPort.
    TCommPort_RS232();
    explicit TCommPort_RS232(std::unique_ptr<TSerialPortEnumerator> enumerator);
    ~TCommPort_RS232() override;

    std::int32_t Read(std::uint8_t* buffer, std::uint32_t count) override;
    [[nodiscard]] std::uint32_t BytesAvailable() override;
    std::int32_t Write(const std::uint8_t* buffer, std::uint32_t count) override;
    /// Opens the named device, sets up the line and drops whatever was waiting on it. A
    /// device that cannot be opened (or a name that is no serial device) gives false and
    /// leaves its reason in `GetLastErrorText`, showing nothing; so does a port whose
    /// device is already open, keeping that device.
    [[nodiscard]] bool Open() override;
    /// True while the device is open and its line was there at the last look. Every step of
    /// the port looks, as do its reads and writes: a line that hung up (a pulled converter,
    /// the far end of a pseudo-terminal closed) answers false from the next step on.
    [[nodiscard]] bool IsOpen() override;
    /// Closes the device; pauses 500 ms when it had been open, so that the device is
    /// surely free for the next open.
    bool Close() override;
    /// 9600, 19200 and 57600 baud become the line rate; any other rate is refused and the
    /// line, and all timing, stays at the rate it had. An open device takes the rate at
    /// once and drops what is waiting in both directions.
    void SetBaudRate(std::uint32_t baud) override;

    /// Time-outs of reads and writes in ms (see `TSerialTimeouts`); used from the next Open.
    virtual void SetTimeouts(std::uint32_t readInterval, std::uint32_t readPerByte,
                             std::uint32_t readConstant, std::uint32_t writePerByte,
                             std::uint32_t writeConstant);
    /// A device name as listed (ttyUSB0, which means /dev/ttyUSB0) or an absolute path
    /// (a pseudo-terminal, a /dev/serial/by-id link). Used from the next Open.
    virtual void SetPortName(const std::string& name);
    [[nodiscard]] virtual std::string GetPortName() const;
    /// The device node that the next Open opens.
    [[nodiscard]] std::string GetDevicePath() const;

    /// The serial device names present now. When they differ from the last listing, the
    /// descriptions are looked up again.
    virtual std::vector<std::string> RefreshPortList();
    /// One description per name of the last `RefreshPortList`, empty where none is known.
    [[nodiscard]] virtual std::vector<std::string> GetPortList() const;

protected:
    /// Waits on the calling thread; tests replace it so that they need not wait.
    virtual void Pause(TMillis ms);
    /// Polls the device for input.
    void WaitForInput(TMillis ms) override;

private:
    /// After a device call: a line that went away leaves the port closed.
    void NoteDeviceState();

    std::string portName_;
    TSerialDevice device_;
    std::uint32_t lineRate_ = 9600;
    std::vector<std::string> deviceNames_;
    std::vector<std::string> descriptions_;
    TSerialTimeouts timeouts_;
    std::unique_ptr<TSerialPortEnumerator> enumerator_;
};
