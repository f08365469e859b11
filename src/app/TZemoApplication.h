#pragma once

#include <QApplication>

#include <functional>

/// The program's application object: an exception that escapes an event handler is shown
/// through the brand controller, and the program runs on.
class TZemoApplication final : public QApplication {
public:
    TZemoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;

    /// Runs one delivery; an exception escaping it is shown and counts as not handled.
    static bool DeliverGuarded(const std::function<bool()>& deliver);
};
