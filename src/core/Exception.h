#pragma once

#include <stdexcept>
#include <string>

/// A failure that carries a message for the user: the program's counterpart of a
/// thrown text or a library exception with a message. Thrown inside parsing, file
/// and request-building code; caught at the edges (a menu command, the processing
/// tick, a window's bind or refresh) and shown through the dialog box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    [[nodiscard]] std::string Message() const { return what(); }
};
