#include "TQtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include <utility>

namespace {

// The language files the program knows and the language each stands for.
constexpr std::pair<const char*, const char*> kLanguages[] = {
    {"Polish.lng", "pl"},  {"Czech.lng", "cs"},       {"Deutsch.lng", "de"},       {"Greek.lng", "el"},
    {"Italian.lng", "it"}, {"lietuviu LT.lng", "lt"}, {"Magyar.lng", "hu"},        {"Russian.lng", "ru"},
    {"Srpski.lng", "sr"},  {"Thai.lng", "th"},        {"Turkish.lng", "tr"},       {"Chinese.lng", "zh_CN"},
    {"Spanish.lng", "es"}, {"Korean.lng", "ko"},      {"Portuguese.lng", "pt_PT"}, {"Latvian.lng", "lv"},
};

} // namespace

TQtTranslations::TQtTranslations(QString folder) : folder_(std::move(folder)) {}

TQtTranslations::~TQtTranslations() {
    Remove();
}

QString TQtTranslations::DefaultFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString TQtTranslations::QtLanguageOf(const std::string& languageFile) {
    const QString name = QFileInfo(QString::fromStdString(languageFile)).fileName();
    for (const auto& [file, language] : kLanguages) {
        if (name.compare(QLatin1String(file), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(language);
        }
    }
    return {};
}

void TQtTranslations::Remove() {
    if (installed_) {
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
    installed_ = std::move(translator);
    return true;
}
