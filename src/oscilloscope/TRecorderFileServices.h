#pragma once

#include <functional>
#include <string>

class TInicjalizatorWersji;

/// What the recorder-file reader takes from the application: the version initialiser that
/// identifies the recorded controller and builds its model, and the brand's texts for its
/// messages. The initialiser must outlive the reader and every layout it made.
struct TRecorderFileServices {
    TInicjalizatorWersji* initialiser = nullptr;
    /// The "%s" of message "581": where to get a newer program.
    std::function<std::string()> webAddress;
    /// The "%s" of message "582".
    std::function<std::string()> brandMessageText;
};
