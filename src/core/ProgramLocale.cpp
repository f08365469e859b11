#include "ProgramLocale.h"

#include <QFileInfo>

#include <mutex>
#include <utility>

namespace {

// The language files the program knows and the language each stands for.
constexpr std::pair<const char*, const char*> kLanguages[] = {
    {"Polish.lng", "pl"},        {"English.lng", "en_GB"}, {"Czech.lng", "cs"},
    {"Deutsch.lng", "de"},       {"Greek.lng", "el"},      {"Italian.lng", "it"},
    {"lietuviu LT.lng", "lt"},   {"Magyar.lng", "hu"},     {"Russian.lng", "ru"},
    {"Srpski.lng", "sr"},        {"Thai.lng", "th"},       {"Turkish.lng", "tr"},
    {"Chinese.lng", "zh_CN"},    {"Spanish.lng", "es"},    {"Korean.lng", "ko"},
    {"Portuguese.lng", "pt_PT"}, {"Latvian.lng", "lv"},
};

std::mutex programLanguageMutex;
std::string programLanguageFile;
std::function<QLocale()> systemLocaleSource;

} // namespace

QString LanguageCodeOf(const std::string& languageFile) {
    const QString name = QFileInfo(QString::fromStdString(languageFile)).fileName();
    for (const auto& [file, language] : kLanguages) {
        if (name.compare(QLatin1String(file), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(language);
        }
    }
    return {};
}

void FollowProgramLanguage(const std::string& languageFile) {
    const std::lock_guard lock(programLanguageMutex);
    programLanguageFile = languageFile;
}

QLocale DateLocaleFor(const QLocale& system, const std::string& languageFile) {
    if (system.language() != QLocale::C && system.language() != QLocale::AnyLanguage) {
        return system;
    }
    const QString language = LanguageCodeOf(languageFile);
    return language.isEmpty() ? system : QLocale(language);
}

QLocale DateLocale() {
    std::string languageFile;
    std::function<QLocale()> systemSource;
    {
        const std::lock_guard lock(programLanguageMutex);
        languageFile = programLanguageFile;
        systemSource = systemLocaleSource;
    }
    return DateLocaleFor(systemSource ? systemSource() : QLocale::system(), languageFile);
}

void SetSystemLocaleSource(std::function<QLocale()> source) {
    const std::lock_guard lock(programLanguageMutex);
    systemLocaleSource = std::move(source);
}
