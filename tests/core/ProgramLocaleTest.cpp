// The one form of dates and times in each language of the program, whatever the system's
// locale.

#include "ProgramLocale.h"
#include "DatesOfTheProgramForTest.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramLocale, EachLanguageHasOneFormOfDatesWhateverTheSystem) {
    const QDate may7(2013, 5, 7);
    const QTime morning(9, 3, 12);
    const struct {
        const char* system;
        const char* languageFile;
        const char* date;
        const char* dateTime;
    } cases[] = {
        // The two languages the program ships, on a fresh install (as under CI), on a system
        // of the other language and on one of a third.
        {"C", "/p/Lang/Polish.lng", "07.05.2013", "07.05.2013 09:03:12"},
        {"en_US", "/p/Lang/Polish.lng", "07.05.2013", "07.05.2013 09:03:12"},
        {"de_DE", "/p/Lang/Polish.lng", "07.05.2013", "07.05.2013 09:03:12"},
        {"C", "/p/Lang/English.lng", "07/05/2013", "07/05/2013 09:03:12"},
        {"pl_PL", "/p/Lang/English.lng", "07/05/2013", "07/05/2013 09:03:12"},
        {"en_US", "/p/Lang/English.lng", "07/05/2013", "07/05/2013 09:03:12"},
        {"POSIX", "/p/Lang/english.lng", "07/05/2013", "07/05/2013 09:03:12"},
        // No language file yet is the program's own language.
        {"en_US", "", "07.05.2013", "07.05.2013 09:03:12"},
        // Another language the program knows: that language's own short form.
        {"C", "/p/Lang/Russian.lng", "07.05.2013", "07.05.2013 09:03:12"},
        // A language the program does not know: the system's form.
        {"C", "/p/Lang/Klingon.lng", "7 May 2013", "7 May 2013 09:03:12"},
        {"de_DE", "/p/Lang/Klingon.lng", "07.05.13", "07.05.13 09:03:12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.languageFile);
        const TDateForm form = DateFormFor(QLocale(QString::fromLatin1(c.system)), c.languageFile);
        EXPECT_EQ(form.Date(may7).toStdString(), c.date);
        EXPECT_EQ(form.DateTime(may7, morning).toStdString(), c.dateTime);
        // A date and time of a clock without a zone keep their fields.
        EXPECT_EQ(form.DateTime(QDateTime(may7, morning, Qt::UTC)).toStdString(), c.dateTime);
    }
}

TEST(ProgramLocale, TheProgramsLanguageIsTheLastOneFollowed) {
    const QDate may7(2013, 5, 7);
    DatesOfTheProgramForTest dates;
    const DatesOfTheProgramForTest::Case steps[] = {
        {"C", "/p/Lang/Polish.lng", "07.05.2013"},      {"C", "/p/Lang/English.lng", "07/05/2013"},
        {"C", "/p/Lang/Polish.lng", "07.05.2013"},      {"C", "", "07.05.2013"},
        {"de_DE", "/p/Lang/English.lng", "07/05/2013"}, {"C", "/p/Lang/Klingon.lng", "7 May 2013"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.system) + " " + step.languageFile);
        dates.Use(step);
        EXPECT_EQ(DateForm().Date(may7).toStdString(), step.shown);
    }
    EXPECT_EQ(LanguageCodeOf("/p/Lang/lietuviu LT.lng"), "lt");
    EXPECT_EQ(LanguageCodeOf("/p/Lang/Polish.lng.bak"), "");
}

} // namespace
