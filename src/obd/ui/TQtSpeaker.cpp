/*
 * Speaks a prompt through Qt TextToSpeech, creating the engine on the first call and choosing a
 * locale by language, then by country. True means the text was handed to the engine, not that it
 * has been spoken.
 */
#include "TQtSpeaker.h"

#include <QLocale>
#include <QTextToSpeech>

TQtSpeaker::TQtSpeaker() = default;
// Defined here because unique_ptr needs the complete QTextToSpeech to delete it.
TQtSpeaker::~TQtSpeaker() = default;

bool TQtSpeaker::Say(const std::string& text, const std::string& locale) {
    if (!engineTried_) {
        // Set before the attempt, so a system without engines is asked only once.
        engineTried_ = true;
        if (!QTextToSpeech::availableEngines().isEmpty()) {
            engine_ = std::make_unique<QTextToSpeech>();
        }
    }
    if (!engine_ || engine_->state() == QTextToSpeech::Error) {
        return false;
    }
    // A voice of the language will do when none is of the country too.
    const QLocale wanted(QString::fromStdString(locale));
    const QList<QLocale> locales = engine_->availableLocales();
    const QLocale* chosen = nullptr;
    for (const QLocale& candidate : locales) {
        if (candidate.language() == wanted.language()) {
            // The first match in the language stands until one of the country replaces it: for
            // en_GB among en_US, en_AU and en_GB, en_US is taken, en_AU passed over and en_GB
            // chosen.
            if (chosen == nullptr || candidate.territory() == wanted.territory()) {
                chosen = &candidate;
            }
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    if (engine_->locale() != *chosen) {
        engine_->setLocale(*chosen);
    }
    engine_->stop();
    engine_->say(QString::fromStdString(text));
    return true;
}
