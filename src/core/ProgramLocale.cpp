#include "ProgramLocale.h"

#include "TimeWithoutZone.h"

#include <QFileInfo>

#include <mutex>
#include <utility>

namespace {

struct TLanguage {
    const char* file;
    const char* locale;
    /// The program's own form of a date in the language; the locale's short form where null.
    const char* dateFormat;
};

// The language files the program knows and the language each stands for. The two languages
// the program ships write a date in figures of fixed width, with the year whole, and the time
// of day with its seconds on a 24-hour clock.
constexpr TLanguage kLanguages[] = {
    {"Polish.lng", "pl", "dd.MM.yyyy"}, {"English.lng", "en_GB", "dd/MM/yyyy"},
    {"Czech.lng", "cs", nullptr},       {"Deutsch.lng", "de", nullptr},
    {"Greek.lng", "el", nullptr},       {"Italian.lng", "it", nullptr},
    {"lietuviu LT.lng", "lt", nullptr}, {"Magyar.lng", "hu", nullptr},
    {"Russian.lng", "ru", nullptr},     {"Srpski.lng", "sr", nullptr},
    {"Thai.lng", "th", nullptr},        {"Turkish.lng", "tr", nullptr},
    {"Chinese.lng", "zh_CN", nullptr},  {"Spanish.lng", "es", nullptr},
    {"Korean.lng", "ko", nullptr},      {"Portuguese.lng", "pt_PT", nullptr},
    {"Latvian.lng", "lv", nullptr},
};
constexpr const char* kShippedTimeFormat = "HH:mm:ss";
constexpr const char* kProgramLanguageFile = "Polish.lng";

std::mutex programLanguageMutex;
std::string programLanguageFile;
std::function<QLocale()> systemLocaleSource;

const TLanguage* LanguageOf(const std::string& languageFile) {
    const QString name = QFileInfo(QString::fromStdString(languageFile)).fileName();
    for (const TLanguage& language : kLanguages) {
        if (name.compare(QLatin1String(language.file), Qt::CaseInsensitive) == 0) {
            return &language;
        }
    }
    return nullptr;
}

/// The locale's own short date and its long time (the one with seconds), without a zone name.
TDateForm FormOfLocale(const QLocale& locale) {
    return {locale, locale.dateFormat(QLocale::ShortFormat), LongTimeFormatWithoutZone(locale)};
}

} // namespace

QString LanguageCodeOf(const std::string& languageFile) {
    const TLanguage* language = LanguageOf(languageFile);
    return language != nullptr ? QString::fromLatin1(language->locale) : QString();
}

void FollowProgramLanguage(const std::string& languageFile) {
    const std::lock_guard lock(programLanguageMutex);
    programLanguageFile = languageFile;
}

TDateForm DateFormFor(const QLocale& system, const std::string& languageFile) {
    const TLanguage* language = LanguageOf(languageFile.empty() ? kProgramLanguageFile : languageFile);
    if (language == nullptr) {
        return FormOfLocale(system);
    }
    const QLocale locale(QString::fromLatin1(language->locale));
    if (language->dateFormat == nullptr) {
        return FormOfLocale(locale);
    }
    return {locale, QString::fromLatin1(language->dateFormat), QString::fromLatin1(kShippedTimeFormat)};
}

TDateForm DateForm() {
    std::string languageFile;
    std::function<QLocale()> systemSource;
    {
        const std::lock_guard lock(programLanguageMutex);
        languageFile = programLanguageFile;
        systemSource = systemLocaleSource;
    }
    return DateFormFor(systemSource ? systemSource() : QLocale::system(), languageFile);
}

void SetSystemLocaleSource(std::function<QLocale()> source) {
    const std::lock_guard lock(programLanguageMutex);
    systemLocaleSource = std::move(source);
}
