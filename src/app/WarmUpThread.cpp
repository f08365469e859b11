#include "WarmUpThread.h"

#include <QImageReader>

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <utility>

TWarmUpThread::TWarmUpThread(std::function<void()> work) {
    try {
        worker_ = std::thread(std::move(work));
    } catch (const std::system_error&) {
        // No thread to spare: the work is done where it is first needed, as it always was.
    }
}

TWarmUpThread::~TWarmUpThread() {
    Finish();
}

void TWarmUpThread::Finish() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void ReadFontConfiguration() {
    // Should Qt ask while this still reads, fontconfig reads it once more for Qt and keeps
    // one of the two.
    (void)FcInit();
}

void LoadImageFormatPlugins() {
    // The plugin loader guards itself, and hands the plugins to the main thread.
    (void)QImageReader::supportedImageFormats();
}
