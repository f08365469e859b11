/*
 * Blocks the calling thread while it sleeps; Qt events run only in ProcessEvents.
 */
#include "TQtRecognitionPump.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

void TQtRecognitionPump::Pause(TMillis ms) {
    // Zero or a negative pause returns at once.
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void TQtRecognitionPump::ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
