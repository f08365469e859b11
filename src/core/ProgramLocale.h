#pragma once

#include "TDateForm.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <string>

// Dates and times appear in one form per language of the program, in every window: Polish
// dates as "07.05.2013 09:03:12", English ones as "07/05/2013 09:03:12", whatever the system's
// locale. The system's locale gives the form only for a language file of a language the
// program does not know.

/// The language a language file stands for, as a locale name ("pl" for ".../Polish.lng",
/// "en_GB" for English.lng); empty for a file of no language the program knows.
[[nodiscard]] QString LanguageCodeOf(const std::string& languageFile);

/// The program's language from now on: that of the language file.
void FollowProgramLanguage(const std::string& languageFile);

/// The form of every date and time the program shows: that of the program's language.
[[nodiscard]] TDateForm DateForm();
/// The form for a language file, where the system has this locale. No language file yet is
/// the program's own language, Polish.
[[nodiscard]] TDateForm DateFormFor(const QLocale& system, const std::string& languageFile);

/// Tests put a system locale of their own in the system's place; an empty function puts the
/// system's back.
void SetSystemLocaleSource(std::function<QLocale()> source);
