#include "WarmUpThread.h"

#include <QImageReader>

#include <fontconfig/fontconfig.h>

#include <locale.h>

#include <system_error>
#include <utility>

TWarmUpThread::TWarmUpThread(std::function<void()> work) {
    if (!work) {
        return;
    }
    try {
        worker_ = std::thread([work = std::move(work)] {
            // The application object sets the process's locale as it starts, which a library
            // reading numbers from its files at that moment (fontconfig) might see half-way.
            // This thread keeps the C locale of its own throughout.
            const locale_t own = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
            if (own != static_cast<locale_t>(nullptr)) {
                (void)::uselocale(own);
            }
            try {
                work();
            } catch (...) {
                // Nothing is lost: whatever the work did not finish is done where it is first
                // needed, and a failure there is reported there.
            }
            if (own != static_cast<locale_t>(nullptr)) {
                (void)::uselocale(LC_GLOBAL_LOCALE);
                ::freelocale(own);
            }
        });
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
