#pragma once

#include <QApplication>

#include <exception>

/// The program's application object: an exception that escapes an event handler is shown
/// through the brand controller, and the program runs on.
class TZemoApplication final : public QApplication {
public:
    TZemoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;

    /// Runs one delivery; an exception escaping it is shown and counts as not handled. Every
    /// event of the program passes here, so the delivery is called as it is, never wrapped.
    template <class TDeliver> static bool DeliverGuarded(TDeliver&& deliver) {
        try {
            return deliver();
        } catch (const std::exception& failure) {
            ShowFailure(failure.what());
        } catch (...) {
            ShowFailure(nullptr);
        }
        return false;
    }

private:
    /// Shows what escaped a delivery; null when it said nothing of itself.
    static void ShowFailure(const char* what);
};
