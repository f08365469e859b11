#pragma once

#include "ProgramLocale.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <ctime>
#include <string>

/// A system locale, a program's language and a PC's time zone for the dates a test reads;
/// each is given back at the end (the system's own locale, no language followed, the zone
/// the test started in).
class DatesOfTheProgramForTest {
public:
    /// A system of this locale ("C", "de_DE") and a program in the language of this file.
    struct Case {
        const char* system;
        const char* languageFile;
        const char* shown;
    };

    /// UTC, and zones whose offset at the end of 1899 was not the one of a later date (local
    /// mean time in Warsaw and Kolkata, no summer time in New York): a date counted from the
    /// end of 1899 in the PC's zone comes out shifted there.
    static constexpr const char* kZonesWithHistory[] = {"UTC", "Europe/Warsaw", "America/New_York",
                                                        "Asia/Kolkata"};

    DatesOfTheProgramForTest() = default;
    ~DatesOfTheProgramForTest() {
        SetSystemLocaleSource({});
        FollowProgramLanguage({});
        if (zoneChanged_) {
            if (hadZone_) {
                qputenv("TZ", zoneBefore_);
            } else {
                qunsetenv("TZ");
            }
            ::tzset();
        }
    }
    DatesOfTheProgramForTest(const DatesOfTheProgramForTest&) = delete;
    DatesOfTheProgramForTest& operator=(const DatesOfTheProgramForTest&) = delete;

    void Use(const Case& c) {
        SetSystemLocaleSource([name = QString::fromLatin1(c.system)] { return QLocale(name); });
        FollowProgramLanguage(c.languageFile);
    }
    /// A system of this locale alone ("pl_PL").
    void UseSystemLocale(const char* name) {
        SetSystemLocaleSource([locale = QString::fromLatin1(name)] { return QLocale(locale); });
    }
    /// The PC's time zone, by its name in the zone database ("Europe/Warsaw").
    void UseZone(const char* zone) {
        if (!zoneChanged_) {
            zoneChanged_ = true;
            hadZone_ = qEnvironmentVariableIsSet("TZ");
            zoneBefore_ = qgetenv("TZ");
        }
        qputenv("TZ", zone);
        ::tzset();
    }

private:
    bool zoneChanged_ = false;
    bool hadZone_ = false;
    QByteArray zoneBefore_;
};
