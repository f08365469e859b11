// A time that carries no zone is shown in the locale's long format without a zone name,
// wherever the locale puts it.

#include "TimeWithoutZone.h"

#include <QTime>

#include <gtest/gtest.h>

namespace {

TEST(TimeWithoutZone, TheLongFormatLosesOnlyItsZoneName) {
    const QTime time(11, 32, 5);
    const struct {
        const char* locale;
        QString shown;
    } cases[] = {
        {"C", "11:32:05"},
        {"pl_PL", "11:32:05"},
        {"en_US", "11:32:05 AM"},
        // The zone first, or in brackets.
        {"zh_CN", "11:32:05"},
        {"fa_IR", QString::fromUtf8("۱۱:۳۲:۰۵")},
        {"ko_KR", QString::fromUtf8("오전 11시 32분 5초")},
    };
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        const QString format = LongTimeFormatWithoutZone(locale);
        EXPECT_EQ(locale.toString(time, format), c.shown) << c.locale << " " << format.toStdString();
        EXPECT_FALSE(locale.toString(time, format).contains("UTC")) << c.locale;
    }
}

TEST(TimeWithoutZone, QuotedTextStaysAndNoBlankIsLeftOver) {
    const struct {
        const char* format;
        const char* kept;
    } cases[] = {
        {"HH:mm:ss 'at the controller' t", "HH:mm:ss 'at the controller'"},
        {"'it''s' H:mm tttt", "'it''s' H:mm"},
        {"t HH:mm", "HH:mm"},
        {"HH:mm (t) 'x'", "HH:mm 'x'"},
        {"HH:mm:ss", "HH:mm:ss"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutZoneName(QString::fromLatin1(c.format)).toStdString(), c.kept) << c.format;
    }
}

} // namespace
