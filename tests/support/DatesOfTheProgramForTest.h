#pragma once

#include "ProgramLocale.h"

#include <QLocale>
#include <QString>

#include <string>

/// A system locale and a program's language for the dates a test reads; each is given back at
/// the end (the system's own locale, no language followed).
class DatesOfTheProgramForTest {
public:
    /// A system of this locale ("C", "de_DE") and a program in the language of this file.
    struct Case {
        const char* system;
        const char* languageFile;
        const char* shown;
    };

    DatesOfTheProgramForTest() = default;
    ~DatesOfTheProgramForTest() {
        SetSystemLocaleSource({});
        FollowProgramLanguage({});
    }
    DatesOfTheProgramForTest(const DatesOfTheProgramForTest&) = delete;
    DatesOfTheProgramForTest& operator=(const DatesOfTheProgramForTest&) = delete;

    void Use(const Case& c) {
        SetSystemLocaleSource([name = QString::fromLatin1(c.system)] { return QLocale(name); });
        FollowProgramLanguage(c.languageFile);
    }
};
