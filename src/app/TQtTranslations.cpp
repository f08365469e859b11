/*
 * Keeps at most one Qt translator installed in the application. Follow drops the previous one
 * first, then derives the language code, loads the matching file from the folder and keeps the
 * translator only once it is installed, so a failure leaves none behind.
 */
#include "TQtTranslations.h"

#include "ProgramLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <utility>

TQtTranslations::TQtTranslations(QString folder) : folder_(std::move(folder)) {}

TQtTranslations::~TQtTranslations() {
    Remove();
}

QString TQtTranslations::DefaultFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString TQtTranslations::QtLanguageOf(const std::string& languageFile) {
    const QString language = LanguageCodeOf(languageFile);
    // Qt's own texts are English already.
    return language.startsWith(QLatin1String("en")) ? QString() : language;
}

void TQtTranslations::Remove() {
    if (installed_) {
        // The application object may be gone already; then the translator is only freed.
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::removeTranslator(installed_.get());
        }
        installed_.reset();
    }
}

bool TQtTranslations::Follow(const std::string& languageFile) {
    Remove();
    const QString language = QtLanguageOf(languageFile);
    if (language.isEmpty() || QCoreApplication::instance() == nullptr) {
        return false;
    }
    auto translator = std::make_unique<QTranslator>();
    // "qt_<language>" gathers the translations of every Qt module the system has for it.
    if (!translator->load(QStringLiteral("qt_") + language, folder_) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    // Moving the pointer leaves the translator at its address, which the application goes on
    // using.
    installed_ = std::move(translator);
    return true;
}
