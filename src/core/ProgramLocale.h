#pragma once

#include <QLocale>
#include <QString>

#include <functional>
#include <string>

// Dates and times appear in the form the system's locale gives them, as the technician knows
// them from his other programs. A system whose locale names no language (C or POSIX, as on a
// fresh install) gives only English month names: there dates follow the program's language.

/// The language a language file stands for, as a locale name ("pl" for ".../Polish.lng",
/// "en_GB" for English.lng); empty for a file of no language the program knows.
[[nodiscard]] QString LanguageCodeOf(const std::string& languageFile);

/// The program's language from now on: that of the language file.
void FollowProgramLanguage(const std::string& languageFile);

/// The locale of every date and time the program shows: the system's where it names a
/// language, else that of the program's language.
[[nodiscard]] QLocale DateLocale();
/// The same choice for a given system locale and language file.
[[nodiscard]] QLocale DateLocaleFor(const QLocale& system, const std::string& languageFile);

/// Tests put a system locale of their own in the system's place; an empty function puts the
/// system's back.
void SetSystemLocaleSource(std::function<QLocale()> source);
