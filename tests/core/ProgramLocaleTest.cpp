// Which locale dates are shown in: the system's where it names a language, else the program's.

#include "ProgramLocale.h"
#include "DatesOfTheProgramForTest.h"

#include <QDate>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramLocale, DatesFollowTheProgramsLanguageWhereTheSystemNamesNone) {
    const QDate may7(2013, 5, 7);
    const DatesOfTheProgramForTest::Case cases[] = {
        // A fresh install, as under CI: no language of its own.
        {"C", "/p/Lang/Polish.lng", "7.05.2013"},
        {"C", "/p/Lang/English.lng", "07/05/2013"},
        {"POSIX", "/p/Lang/Polish.lng", "7.05.2013"},
        {"C", "/p/Lang/russian.lng", "07.05.2013"},
        // A language the program does not know, or none chosen yet: the system's form.
        {"C", "/p/Lang/Klingon.lng", "7 May 2013"},
        {"C", "", "7 May 2013"},
        // A system that names its language keeps its form in every language of the program.
        {"de_DE", "/p/Lang/Polish.lng", "07.05.13"},
        {"pl_PL", "/p/Lang/English.lng", "7.05.2013"},
    };
    for (const auto& c : cases) {
        const QLocale locale = DateLocaleFor(QLocale(QString::fromLatin1(c.system)), c.languageFile);
        EXPECT_EQ(locale.toString(may7, QLocale::ShortFormat).toStdString(), c.shown)
            << c.system << " " << c.languageFile;
    }
}

TEST(ProgramLocale, TheProgramsLanguageIsTheLastOneFollowed) {
    const QDate may7(2013, 5, 7);
    DatesOfTheProgramForTest dates;
    const DatesOfTheProgramForTest::Case steps[] = {
        {"C", "/p/Lang/Polish.lng", "7.05.2013"},    {"C", "/p/Lang/English.lng", "07/05/2013"},
        {"C", "/p/Lang/Polish.lng", "7.05.2013"},    {"C", "", "7 May 2013"},
        {"de_DE", "/p/Lang/Polish.lng", "07.05.13"}, {"pl_PL", "/p/Lang/English.lng", "7.05.2013"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.system) + " " + step.languageFile);
        dates.Use(step);
        EXPECT_EQ(DateLocale().toString(may7, QLocale::ShortFormat).toStdString(), step.shown);
    }
    EXPECT_EQ(LanguageCodeOf("/p/Lang/lietuviu LT.lng"), "lt");
    EXPECT_EQ(LanguageCodeOf("/p/Lang/Polish.lng.bak"), "");
}

} // namespace
