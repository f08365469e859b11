// Reading recordings of both generations from the checked-in fixtures (written byte by byte by
// fixtures/make_fixtures.py, not by the program's writer).

#include "DatesOfTheProgramForTest.h"
#include "ProgramLocale.h"
#include "RecordingRig.h"
#include "TCzytnikPlikuOscyloskopu.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"
#include "TStrukturaPlikuOscyloskopu_v1_15.h"
#include "TVirtVarkLangTranslator.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace osctest {
namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Joins the shared rig to one reader per test. Tests read channels through the reference Load
// returns, which points into the reader's own layout, so the reader must outlive it and a later
// Load may replace what it names.
class RecordingRead : public RecordingRig {
protected:
    // Uses EXPECT because googletest's ASSERT macros need a function that returns void. The cast
    // also accepts any class derived from TLayout, so a test that needs the exact version adds a
    // second cast that must give null. Boxes gather over the whole test, so one shown earlier
    // fails this check too.
    template <class TLayout> TLayout& Load(const std::string& path) {
        EXPECT_TRUE(reader.Load(path)) << path;
        EXPECT_TRUE(Boxes().empty());
        auto* layout = dynamic_cast<TLayout*>(reader.GetLayout());
        // A failed load that left no layout ends here as well, since a dynamic_cast of null gives
        // null. The throw ends the test before anything dereferences the pointer.
        if (layout == nullptr) {
            throw std::runtime_error("not the expected layout class: " + path);
        }
        return *layout;
    }

    TCzytnikPlikuOscyloskopu reader;
};

// The title shows the file's date as the program shows dates: on a system that names no
// language, in the program's own (no "7 May 2013" in the Polish window).
TEST_F(RecordingRead, TheTitlesDateIsInTheProgramsForm) {
    // Works on a copy, because the test sets the modification time and the checked-in fixture must
    // keep its own.
    QTemporaryDir copies;
    const QString copy = copies.filePath(QStringLiteral("v2_one_record.osc"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Fixture("v2_one_record.osc")), copy));
    // Day 7 and month 5 differ, so a title with the two swapped would read 05/07 and fail.
    const QDateTime written(QDate(2013, 5, 7), QTime(10, 20));
    {
        // QFile sets a file time only while it is open. The inner block closes the file again
        // before the reader opens it.
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    DatesOfTheProgramForTest dates;
    for (const DatesOfTheProgramForTest::Case& c :
         {DatesOfTheProgramForTest::Case{"C", "/p/Lang/Polish.lng",
                                         "v2_one_record.osc  (07.05.2013 10:20:00)"},
          DatesOfTheProgramForTest::Case{"C", "/p/Lang/English.lng",
                                         "v2_one_record.osc  (07/05/2013 10:20:00)"}}) {
        // The form of dates has to be in place before Load, because the title is taken from the
        // layout that the load fills.
        dates.Use(c);
        EXPECT_EQ(Load<TStrukturaPlikuOscyloskopu_VarkOscV2_v2>(copy.toStdString()).Description, c.shown)
            << c.languageFile;
    }
}

TEST_F(RecordingRead, VersionTwoReadsItsRecordMapsAndIgnoresTheShortTail) {
    auto& layout = Load<TStrukturaPlikuOscyloskopu_VarkOscV2_v2>(Fixture("v2_one_record.osc"));
    // Version 4 and later derive from version 2, so Load alone would accept them. The null cast
    // shows that the number 2 in the file picked the plain version 2 class.
    EXPECT_EQ(dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v4*>(&layout), nullptr);
    EXPECT_EQ(layout.VersionInFile, 2.0);
    EXPECT_EQ(layout.WriterMajorVersion, 10.0);
    // The date between the brackets is that of the checked-out fixture and differs by machine, so
    // only the name and the closing bracket are compared.
    EXPECT_THAT(layout.Description, StartsWith("v2_one_record.osc  ("));
    EXPECT_EQ(layout.Description.back(), ')');

    // ElementsAre with one value also checks the length: the short tail must add no second element
    // to any channel compared below.
    EXPECT_THAT(layout.PracaNaGazie, ElementsAre(1.0));
    EXPECT_THAT(layout.RPM, ElementsAre(2550.0));
    // Scaled values are compared with DoubleEq, which allows a few units in the last place. Whole
    // numbers such as 2550 are compared exactly.
    EXPECT_THAT(layout.CisnGazu, ElementsAre(DoubleEq(1.23)));
    EXPECT_THAT(layout.CisnMAP, ElementsAre(DoubleEq(0.45)));
    EXPECT_THAT(layout.Lambda1, ElementsAre(DoubleEq(0.8)));
    EXPECT_THAT(layout.Zasilanie, ElementsAre(DoubleEq(13.8)));
    EXPECT_THAT(layout.CzasBenz1, ElementsAre(DoubleEq(10.1)));
    EXPECT_THAT(layout.CzasBenz8, ElementsAre(DoubleEq(10.8)));
    EXPECT_THAT(layout.CzasGaz1, ElementsAre(DoubleEq(12.3)));
    EXPECT_THAT(layout.CzasGaz8, ElementsAre(DoubleEq(13.0)));
    EXPECT_THAT(layout.TempGazu, ElementsAre(-5.0));
    EXPECT_THAT(layout.TempReduktora, ElementsAre(-10.0));
    // 655.35 is 65535 / 100, the top of the unsigned 16-bit range. Taken as signed, the same bits
    // would give -0.01.
    EXPECT_THAT(layout.Lambda2, ElementsAre(DoubleEq(655.35)));
    EXPECT_THAT(layout.PodgrzewanieWlaczone, ElementsAre(1.0));

    // Slot 3 holds 40: the point (0.3, 40); a slot of 0.01 is no point.
    EXPECT_DOUBLE_EQ(layout.PetrolMapX[3], 0.3);
    EXPECT_DOUBLE_EQ(layout.PetrolMapY[3], 40.0);
    // As a point, slot 10 would stand at x = 10 / 10 = 1.0. The x stays 0 while the y keeps the
    // value 0.01.
    EXPECT_DOUBLE_EQ(layout.PetrolMapX[10], 0.0);
    EXPECT_DOUBLE_EQ(layout.PetrolMapY[10], 0.01);
    EXPECT_DOUBLE_EQ(layout.GasMapX[5], 0.5);
    EXPECT_DOUBLE_EQ(layout.GasMapY[5], 55.5);
    EXPECT_EQ(layout.GasMapX.size(), 256u);
}

TEST_F(RecordingRead, VersionFourteenReadsWholeRecordsOnlyAndItsByteMaps) {
    auto& layout = Load<TStrukturaPlikuOscyloskopu_VarkOscV2_v14>(Fixture("v14_cut_third.osc"));
    EXPECT_EQ(layout.VersionInFile, 14.0);
    // The cut third record reaches no channel, neither version 2's nor the later ones.
    EXPECT_EQ(layout.PracaNaGazie.size(), 2u);
    EXPECT_EQ(layout.Obciazenie.size(), 2u);
    EXPECT_EQ(layout.OBD_Aktywnosc.size(), 2u);
    EXPECT_EQ(layout.UVO2_OczekiwanieNaRozgrzanieSilnika.size(), 2u);

    // The two whole records differ by one in several channels, so swapped or repeated records
    // would show. A constant channel such as LTFT_B2 could not tell them apart.
    EXPECT_THAT(layout.RPM, ElementsAre(2550.0, 2551.0));
    EXPECT_THAT(layout.CzasGaz1, ElementsAre(DoubleEq(12.3), DoubleEq(13.3)));
    EXPECT_THAT(layout.Obciazenie, ElementsAre(200.0, 201.0));
    EXPECT_THAT(layout.OBD_IloscBledow, ElementsAre(1.5, 2.5));
    EXPECT_THAT(layout.LTFT_B1, ElementsAre(9.0, 10.0));
    // Only the second record has an activity of 1, and the flag checked below rests on it.
    EXPECT_THAT(layout.OBD_Aktywnosc, ElementsAre(2, 1));
    EXPECT_THAT(layout.LTFT_B2, ElementsAre(-9.0, -9.0));
    EXPECT_THAT(layout.OBD_PetlaZamknieta, ElementsAre(7.0, 7.0));
    EXPECT_THAT(layout.OBD_KorekcjaWypadkowa_B2, ElementsAre(-0.5, -0.5));
    EXPECT_THAT(layout.Par_Mapa_Adaptacja3dWlaczona, ElementsAre(1, 1));
    EXPECT_THAT(layout.UVO2_STFT, ElementsAre(3.75, 3.75));
    EXPECT_THAT(layout.UVO2_Odchylka, ElementsAre(-1.0, -1.0));
    EXPECT_THAT(layout.UVO2_OdchylkaPoprawna, ElementsAre(0, 0));
    // 255 has to stay 255: read as a signed byte it would come out as -1.
    EXPECT_THAT(layout.UVO2_OczekiwanieNaRozgrzanieSilnika, ElementsAre(255, 255));
    EXPECT_TRUE(layout.IsActivityFlagSeen());

    // One point per y: slot 2 holds x in tenths.
    EXPECT_DOUBLE_EQ(layout.PetrolMapX[2], 1.2);
    // Here the slot's index is the y and its byte gives the x, the reverse of version 2. A byte of
    // 12 in slot 2 is the point (1.2, 2), and the largest x a byte can give is 255 / 10 = 25.5. An
    // empty slot, such as 100, keeps its index as y and has x = 0.
    EXPECT_DOUBLE_EQ(layout.PetrolMapY[2], 2.0);
    EXPECT_DOUBLE_EQ(layout.PetrolMapX[255], 25.5);
    EXPECT_DOUBLE_EQ(layout.PetrolMapX[100], 0.0);
    EXPECT_DOUBLE_EQ(layout.PetrolMapY[100], 100.0);
    EXPECT_DOUBLE_EQ(layout.GasMapX[0], 4.4);
}

TEST_F(RecordingRead, TheActivityFlagNeedsAnActivityOfOne) {
    Bytes bytes = ReadFile(Fixture("v14_cut_third.osc"));
    // Skips the 527-byte header and the first record of 185 bytes to reach byte 113 of the second,
    // its activity. The activities go from 2 and 1 to 2 and 0, so the 2 that remains must not
    // count as active.
    bytes[527 + 185 + 113] = 0;
    WriteFile(Path("inactive.osc"), bytes);
    EXPECT_FALSE(Load<TStrukturaPlikuOscyloskopu_VarkOscV2_v14>(Path("inactive.osc")).IsActivityFlagSeen());
}

TEST_F(RecordingRead, FirstGenerationVersionTenHasNoSecondNumberAndSpeedInHundreds) {
    auto& layout = Load<TStrukturaPlikuOscyloskopu_v1_10>(Fixture("k710_v10.osc"));
    // Rules out version 11 and the classes derived from it, which Load would accept as version 10.
    EXPECT_EQ(dynamic_cast<TStrukturaPlikuOscyloskopu_v1_11*>(&layout), nullptr);
    EXPECT_EQ(layout.VersionInFile, 10.0);
    EXPECT_THAT(layout.PracaNaGazie, ElementsAre(0.0, 1.0));
    // The speed is kept in hundreds, so 25 and 26 become 2500 and 2600, and nothing between them
    // can be stored.
    EXPECT_THAT(layout.RPM, ElementsAre(2500.0, 2600.0));
    EXPECT_THAT(layout.CisnGazu, ElementsAre(DoubleEq(1.5), DoubleEq(1.5)));
    EXPECT_THAT(layout.Zasilanie, ElementsAre(DoubleEq(14.02), DoubleEq(14.02)));
    EXPECT_THAT(layout.CzasBenz1, ElementsAre(DoubleEq(12.3), DoubleEq(12.3)));
    EXPECT_THAT(layout.CzasGaz1, ElementsAre(DoubleEq(12.345), DoubleEq(12.346)));
    EXPECT_THAT(layout.TempGazu, ElementsAre(-10.0, -10.0));
    EXPECT_THAT(layout.TempReduktora, ElementsAre(90.0, 90.0));
}

TEST_F(RecordingRead, FirstGenerationVersionElevenDropsACutRecordInEveryChannel) {
    auto& layout = Load<TStrukturaPlikuOscyloskopu_v1_11>(Fixture("k710_v11_short_tail.osc"));
    EXPECT_EQ(dynamic_cast<TStrukturaPlikuOscyloskopu_v1_13*>(&layout), nullptr);
    // Both channels must stop after the second record. If the cut one reached only some of them,
    // the same index would mean different moments in different channels.
    EXPECT_THAT(layout.RPM, ElementsAre(2500.0, 2600.0));
    EXPECT_THAT(layout.Lambda2, ElementsAre(DoubleEq(0.77), DoubleEq(0.78)));
}

TEST_F(RecordingRead, FirstGenerationVersionFifteenStoresTheSpeedDirectlyAndHasMaps) {
    auto& layout = Load<TStrukturaPlikuOscyloskopu_v1_15>(Fixture("k710_v15.osc"));
    EXPECT_EQ(layout.VersionInFile, 15.0);
    // 2501 could not come from a speed kept in hundreds, so the second value proves the direct
    // reading.
    EXPECT_THAT(layout.RPM, ElementsAre(2500.0, 2501.0));
    EXPECT_THAT(layout.Lambda2, ElementsAre(DoubleEq(0.79), DoubleEq(0.79)));
    EXPECT_THAT(layout.PodgrzewanieWlaczone, ElementsAre(1.0, 1.0));
    EXPECT_THAT(layout.TempGazu, ElementsAre(-10.0, -10.0));
    // Strictly above 0.01 is a point.
    EXPECT_DOUBLE_EQ(layout.PetrolMapX[7], 0.7);
    // Slot 8 would stand at x = 0.8 if it were a point. It does not pass the bound, so its x stays
    // 0.
    EXPECT_DOUBLE_EQ(layout.PetrolMapX[8], 0.0);
    EXPECT_DOUBLE_EQ(layout.GasMapX[9], 0.9);
    EXPECT_DOUBLE_EQ(layout.GasMapY[9], 30.0);
}

// A plain TEST without the rig, whose hook would answer every key with its own bracketed text. The
// translator marks a key it cannot find with " -Err in transl.", so the search finds gaps in the
// real language files. A key missing from this list is not checked.
TEST(RecordingMessages, TheLanguageFilesHoldEveryOne) {
    for (const char* file : {"English.lng", "Polish.lng"}) {
        TVirtVarkLangTranslator translator(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        for (const char* key : {"580", "581", "582", "804", "806", "1010_4", "1550_1", "1550_2"}) {
            EXPECT_EQ(translator.Translate(key).find(" -Err in transl."), std::string::npos)
                << file << " lacks " << key;
        }
    }
}

} // namespace
} // namespace osctest
