#include "FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

TFontConfigWarmUp::TFontConfigWarmUp() {
    try {
        reader_ = std::thread([] { (void)FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: the first text read the configuration as it always did.
    }
}

TFontConfigWarmUp::~TFontConfigWarmUp() {
    Finish();
}

void TFontConfigWarmUp::Finish() {
    if (reader_.joinable()) {
        reader_.join();
    }
}
