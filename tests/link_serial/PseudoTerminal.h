#pragma once

#include "Bytes.h"

#include <chrono>
#include <cstddef>
#include <string>

/// The far end of a serial line for tests of the real serial port: a raw pseudo-terminal
/// whose slave side the port opens by path. The test writes and reads the master side.
/// A slave descriptor of its own keeps the line's settings while the port closes and
/// reopens, as a real device keeps them.
class PseudoTerminal {
public:
    /// Raises std::runtime_error when the system gives no pseudo-terminal.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    /// The device path the port opens, e.g. /dev/pts/3.
    [[nodiscard]] const std::string& SlavePath() const { return slavePath_; }
    /// The master side, for reading the line settings the port made.
    [[nodiscard]] int Master() const { return master_; }

    /// Bytes from the far end towards the port.
    void Send(const TBytes& bytes);
    /// Takes what the port wrote since the last call, waiting up to the limit (real time)
    /// for count bytes.
    [[nodiscard]] TBytes Receive(std::size_t count,
                                 std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    /// Closes the far end: the port's side of the line hangs up, like a pulled cable.
    void Hangup();

private:
    int master_ = -1;
    int ownSlave_ = -1;
    std::string slavePath_;
    TBytes received_;
};
