// Recordings in the oscilloscope without its window: the channels each layout fills, the
// events other windows follow, failed opens, navigation of a shown recording, and the
// player buttons' saving and returning to live data.

#include "LiveOscRig.h"
#include "OscFileChannels.h"
#include "OscKeeperTable.h"
#include "ProgramBinding.h"
#include "ProgramLocale.h"
#include "RecordingRig.h"
#include "RegularFile.h"
#include "ScriptedChoicePresenter.h"
#include "SystemMemory.h"
#include "TCzytnikPlikuOscyloskopu.h"
#include "TInicjalizatorWersji.h"
#include "TModelFactoryTable.h"
#include "TOpiekunWykresu.h"
#include "TOscyloskopCore.h"
#include "TScopeGuard.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"
#include "TStrukturaPlikuOscyloskopu_v1_13.h"
#include "ViewEventLog.h"

#include <QDateTime>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using liveosc::OfflineModel;
using liveosc::Param;
using osctest::EventLog;
using osctest::Fixture;
using ::testing::StartsWith;

// Puts a recorder-aware oscilloscope core, bound to an offline live model, on top of the rig.
// Tests record samples through a second core, open the saved file in view and then look at its
// series, its View state and the model in FileVark. The binding binds view again to whatever model
// it is handed.
class RecordingShown : public osctest::RecordingRig {
protected:
    // The base comes first, since it installs the box presenter and the translation hook. The view
    // is bound to the live model before the binding is made, so each test starts in live mode.
    void SetUp() override {
        RecordingRig::SetUp();
        InstallLogicCreators();
        view.SetRecorderServices(
            {&initialiser, [] { return std::string("www"); }, [] { return std::string("brand"); }});
        view.SetChooser(&chooser);
        ASSERT_TRUE(view.Bind(live));
        binding.emplace(view, live,
                        std::vector<std::pair<std::string, osctest::TBindView>>{
                            {"TFrameOscyloskop", [this](const std::shared_ptr<TAVirtualVark>& model,
                                                        TBindReason) { (void)view.Bind(model); }}});
    }
    // The binding goes first, because its callback reaches into view, and before the base removes
    // the dialog box and the translation hook.
    void TearDown() override {
        binding.reset();
        RecordingRig::TearDown();
    }
    /// A version-14 recording of n live samples (engine speed 1000 + i, OBD active on odd
    /// samples) saved under name.
    std::string Recorded(int n, const std::string& name = "live.osc") {
        // A core of its own, so that neither the chart nor the live recording of view gains
        // samples. It shares the live model, though, which keeps the last values set here.
        TOscyloskopCore recorder;
        (void)recorder.Bind(live);
        for (int i = 0; i < n; ++i) {
            // Parameter 1030 carries the sample's number, so a test can tell which sample it sees:
            // 1042 is sample 42. Parameter 680 alternates 0 and 1, so a recording of at least two
            // samples has an active one.
            Param(*live, 1030).SetValue(1000.0 + i);
            Param(*live, 680).SetValue(i % 2);
            recorder.AddSample();
        }
        const std::string path = Path(name);
        // EXPECT and not ASSERT, because the function returns a value. After a failed save the
        // caller still gets the path, and its own open then fails.
        EXPECT_TRUE(recorder.LiveRecording.SaveToFile(path));
        return path;
    }
    [[nodiscard]] const TOscSeriesData& Series(int keeper) const { return view.SeriesAt(keeper); }
    /// The recording at path read as doubles and read as its file stores it (of records
    /// samples) fills the chart alike, point for point, bit for bit.
    void ExpectShownAsDoublesShowIt(const std::string& path, std::size_t records);

    // Declared before view because view is given the addresses of the initialiser and the chooser,
    // and members are destroyed in reverse order. The binding comes last and so goes first.
    TInicjalizatorWersji initialiser;
    ScriptedChoicePresenter chooser;
    std::shared_ptr<TVark_v10> live = OfflineModel();
    TOscyloskopCore view;
    std::optional<osctest::TBoundAsTheProgram> binding;
};

TEST_F(RecordingShown, EachLayoutFillsItsChannelsUpToItsVersion) {
    TStrukturaPlikuOscyloskopu_VarkOscV2_v5 v5;
    TStrukturaPlikuOscyloskopu_VarkOscV2_v6 v6;
    // Both layouts get the same base channels through a pointer to version 5. The fills below can
    // then differ only by what version 6 adds.
    for (TStrukturaPlikuOscyloskopu_VarkOscV2_v5* layout : {&v5, static_cast<decltype(&v5)>(&v6)}) {
        layout->PracaNaGazie = {1, 1, 1};
        layout->OBD_STFT_B1 = {4, 8, -4};
    }
    v6.OBD_Aktywnosc = {1, 0, 1};
    v6.OBD_STFT_B2 = {1, 2, 3};

    TOscFileFill fill = FillFromRecording(v5, view.Keepers);
    EXPECT_EQ(fill.samples, 3);
    EXPECT_TRUE(fill.adaptationData) << "version 5 has OBD data without an activity channel";
    EXPECT_FALSE(Series(31).IsGap(1)) << "drawn whole";
    // The series holds drawn values, scaled by 0.025 and moved up by 2.5: 8 gives 2.7.
    EXPECT_DOUBLE_EQ(Series(31).GetY(1), 8 * 0.025 + 2.5);

    // Fills over the points of version 5 without clearing. The count stays at 3, so a fill
    // replaces points and does not append them.
    fill = FillFromRecording(v6, view.Keepers);
    EXPECT_FALSE(fill.adaptationData) << "no sample read with the OBD active";
    for (const int keeper : {31, 34}) {
        ASSERT_EQ(Series(keeper).Count(), 3u);
        // Activity 1, 0, 1 leaves a gap at index 1 in the channels that depend on the OBD. Version
        // 5 had no such channel to go by and showed no gap there.
        EXPECT_FALSE(Series(keeper).IsGap(0));
        EXPECT_TRUE(Series(keeper).IsGap(1)) << keeper;
    }
    EXPECT_FALSE(Series(38).IsGap(1)) << "the activity itself is drawn whole";

    TStrukturaPlikuOscyloskopu_v1_13 k710;
    k710.PracaNaGazie = {1, 0};
    k710.Lambda2 = {0.5, 0.7};
    // This layout has fewer channels, so the chart is cleared first. A count of 0 then means that
    // the fill drew nothing, not that nothing was left over.
    view.ClearAllSeries();
    fill = FillFromRecording(k710, view.Keepers);
    EXPECT_EQ(fill.samples, 2);
    EXPECT_FALSE(fill.adaptationData);
    EXPECT_EQ(Series(3).Count(), 2u) << "lambda 2 as in version 11";
    EXPECT_EQ(Series(27).Count(), 0u) << "the heating only from version 15";
}

/// Every point of every series as drawn: the count, then each y value's bits and gap mark.
std::vector<std::vector<std::uint64_t>> Points(const TOscyloskopCore& view) {
    std::vector<std::vector<std::uint64_t>> all;
    for (int k = 0; k < osckeeper::kCount; ++k) {
        const TOscSeriesData& series = view.SeriesAt(k);
        // The count leads, so series of different lengths differ even where the points they share
        // agree.
        std::vector<std::uint64_t> points = {series.Count()};
        for (std::size_t i = 0; i < series.Count(); ++i) {
            // Compared as bits, because a NaN is not equal to itself as a double, and 0.0 and -0.0
            // would pass for the same value.
            points.push_back(std::bit_cast<std::uint64_t>(series.GetY(i)));
            points.push_back(series.IsGap(i) ? 1 : 0);
        }
        all.push_back(std::move(points));
    }
    return all;
}

using Maker = std::function<std::unique_ptr<TStrukturaPlikuOscyloskopu>()>;

/// A maker of an empty layout of each of the versions, in that order.
template <class... TLayouts> std::vector<Maker> MakersOf() {
    // Expands to one lambda per layout type. Each call makes a new object, so no records carry
    // over from one version to the next.
    return {[] { return std::unique_ptr<TStrukturaPlikuOscyloskopu>(std::make_unique<TLayouts>()); }...};
}

TEST_F(RecordingShown, AShownRecordingKeepsItsValuesAsStoredAndShowsEachAsItsDoubleWould) {
    const std::vector<Maker> makers =
        MakersOf<TStrukturaPlikuOscyloskopu_VarkOscV2_v2, TStrukturaPlikuOscyloskopu_VarkOscV2_v4,
                 TStrukturaPlikuOscyloskopu_VarkOscV2_v5, TStrukturaPlikuOscyloskopu_VarkOscV2_v6,
                 TStrukturaPlikuOscyloskopu_VarkOscV2_v7, TStrukturaPlikuOscyloskopu_VarkOscV2_v8,
                 TStrukturaPlikuOscyloskopu_VarkOscV2_v9, TStrukturaPlikuOscyloskopu_VarkOscV2_v10,
                 TStrukturaPlikuOscyloskopu_VarkOscV2_v11, TStrukturaPlikuOscyloskopu_VarkOscV2_v12,
                 TStrukturaPlikuOscyloskopu_VarkOscV2_v13, TStrukturaPlikuOscyloskopu_VarkOscV2_v14>();
    for (const Maker& make : makers) {
        // Records whose every byte varies, with records of all 0x00, 0x7F, 0x80 and 0xFF: every
        // field's extremes, negative signed bytes, doubles of every kind (NaN too), and
        // activity flags of 1 and of other values.
        const std::unique_ptr<TStrukturaPlikuOscyloskopu> writer = make();
        SCOPED_TRACE("version " + std::to_string(writer->FormatVersion));
        // The header has to be in the buffer before the records are appended behind it.
        writer->BeginRecording();
        const std::size_t length = writer->GetRecordLength();
        constexpr std::size_t kRecords = 300;
        std::vector<std::uint8_t> records(kRecords * length);
        for (std::size_t r = 0; r < kRecords; ++r) {
            for (std::size_t b = 0; b < length; ++b) {
                // The first four records repeat one byte each. In the others about a third of the
                // bytes are 1, so that activity flags are often set. In record 4, byte 0 gives
                // 148, which 3 does not divide, so it is 4 * 131 = 524, cut to 12; byte 1 gives
                // 159, which 3 divides, so it is 1.
                const std::uint8_t fixed[] = {0x00, 0x7F, 0x80, 0xFF};
                records[r * length + b] =
                    r < 4 ? fixed[r]
                          : static_cast<std::uint8_t>(
                                (r * 37 + b * 11 + (r >> 3)) % 3 == 0 ? 1 : r * 131 + b * 29);
            }
        }
        // Moves to the end so that the records follow the header instead of overwriting it.
        writer->Buffer.SetPosition(static_cast<std::uint32_t>(writer->Buffer.GetSize()));
        writer->Buffer.WriteBuffer(records.data(), static_cast<int>(records.size()));
        // A cut last record is left out as ever.
        writer->Buffer.WriteBuffer(records.data(), static_cast<int>(length - 1));
        const std::string path = Path("varied.osc");
        ASSERT_TRUE(writer->SaveToFile(path));
        // Expects 300 and not 301 samples, so the cut record written last must not be counted.
        ExpectShownAsDoublesShowIt(path, kRecords);
    }

    // Doubles that are small whole numbers are kept as signed bytes, and the oscilloscope's
    // window keeps a recording it opens so.
    const std::string file = Recorded(300);
    ExpectShownAsDoublesShowIt(file, 300);
    ASSERT_TRUE(view.OpenFile(file));
    // OpenFile was given no setting for this: the window's own way of opening keeps the stored
    // values.
    EXPECT_TRUE(Series(osckeeper::kRPM).Ys().fromStored);
    EXPECT_EQ(Series(osckeeper::kOBD_STFT_B1).Ys().storedFormat.storage, TOscStorage::Int8);
    // One byte for each sample, where doubles would take 300 * 8 = 2400.
    EXPECT_EQ(Series(osckeeper::kOBD_STFT_B1).Ys().storedBytes.size(), 300u);
    const TOpiekunWykresu& rpm = *view.Keepers[osckeeper::kRPM];
    // Compared exactly, since the drawn value is worked out from the stored one with the same
    // scale and offset. Sample 7 was recorded at 1007.
    EXPECT_EQ(Series(osckeeper::kRPM).GetY(7), 1007.0 * rpm.Scale + rpm.Offset);
}

// Loads the same file twice, first decoded to doubles and then kept as stored, and fills the same
// keepers each time. An ASSERT that fails here leaves only this helper, so the caller goes on with
// its next step.
void RecordingShown::ExpectShownAsDoublesShowIt(const std::string& path, std::size_t records) {
    TCzytnikPlikuOscyloskopu asDoubles;
    ASSERT_TRUE(asDoubles.Load(path));
    view.ClearAllSeries();
    const TOscFileFill decoded = FillFromRecording(*asDoubles.GetLayout(), view.Keepers);
    // Copied out now, because the chart is cleared and filled again for the second reading.
    const auto expected = Points(view);

    TCzytnikPlikuOscyloskopu asStored;
    // Set before Load, as it decides how the load keeps the channels.
    asStored.SetKeepStoredColumns(true);
    ASSERT_TRUE(asStored.Load(path));
    // Every layout passed in derives from version 2. For one that does not, the cast to a
    // reference throws and the test fails.
    auto& layout = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v2&>(*asStored.GetLayout());
    EXPECT_TRUE(layout.RPM.empty()) << "no doubles beside the stored values";
    // The vector is empty here and only names the channel; the length comes from the values kept
    // as stored.
    EXPECT_EQ(layout.ChannelLength(layout.RPM), records);
    view.ClearAllSeries();
    const TOscFileFill stored = FillFromRecording(layout, view.Keepers);
    EXPECT_EQ(stored.samples, decoded.samples);
    EXPECT_EQ(stored.adaptationData, decoded.adaptationData);
    EXPECT_EQ(stored.samples, static_cast<int>(records));
    // Compared inside EXPECT_TRUE, so that a failure does not print the points of every series.
    EXPECT_TRUE(Points(view) == expected) << "every value shown as its double shows it";
    EXPECT_EQ(Series(osckeeper::kRPM).Ys().storedBytes.size(), 2 * records) << "two bytes a sample";
    view.ClearAllSeries();
}

TEST_F(RecordingShown, ARecordingIsShownThroughItsOwnModelAndLeftForLiveData) {
    const std::string file = Recorded(300);
    EventLog events(view);
    ASSERT_TRUE(view.OpenFile(file));
    // The log is compared whole, so both the order and the absence of other events are checked.
    // The cursor is announced before the recording.
    EXPECT_EQ(events.log, (std::vector<std::string>{"cursor", "shown", "adaptation"}));
    EXPECT_TRUE(view.IsFileMode());
    EXPECT_FALSE(view.IsRecorderFile());
    EXPECT_FALSE(view.Running);
    EXPECT_EQ(view.MaxPoints, 300);
    EXPECT_EQ(view.GetSampleCount(), 300);
    EXPECT_EQ(Series(7).Count(), 300u);
    ASSERT_NE(view.FileVark, nullptr);
    EXPECT_NE(view.FileVark, std::shared_ptr<TAVirtualVark>(live));
    EXPECT_TRUE(view.View.scrollVisible);
    // The bar covers what lies outside the view: 300 samples less the 200 visible leave 100.
    EXPECT_EQ(view.View.scrollMax, 100);
    EXPECT_TRUE(view.View.cursorActive);
    EXPECT_TRUE(view.View.fileControls);
    EXPECT_NE(view.View.title.find("live.osc"), std::string::npos);

    view.LoadSample(42);
    // The value is read from the file's own model, which is a separate object from the live one.
    EXPECT_DOUBLE_EQ(Param(*view.FileVark, 1030).GetValue(), 1042.0);
    // The core may be asked for live samples while a file is shown. The call must not lengthen the
    // series.
    view.AddSample();
    EXPECT_EQ(Series(7).Count(), 300u) << "no live drawing while a recording is shown";

    events.log.clear();
    view.CloseFile();
    EXPECT_EQ(events.log, (std::vector<std::string>{"cursor", "closed"}));
    EXPECT_FALSE(view.IsFileMode());
    EXPECT_TRUE(view.Running);
    EXPECT_EQ(view.FileVark, nullptr);
    // Closing also puts the live model back as the one the keepers read, and empties the chart.
    EXPECT_EQ(view.VirtualVark, std::shared_ptr<TAVirtualVark>(live));
    EXPECT_EQ(Series(7).Count(), 0u);
    EXPECT_FALSE(view.View.scrollVisible);
    events.log.clear();
    // A second close must raise no events, so that listeners are not told twice.
    view.CloseFile();
    EXPECT_TRUE(events.log.empty()) << "closing in live mode does nothing";
}

/// Holds what it lets go, as a window does until it has drawn what replaced it.
class HoldingView : public TOscyloskopCore {
public:
    // Pointers to void keep objects of any type alive, and each still destroys its object as the
    // type it was made with.
    std::vector<std::shared_ptr<void>> held;

protected:
    void LetGoLater(std::shared_ptr<void> memory) override { held.push_back(std::move(memory)); }
};

TEST_F(RecordingShown, TheRecordingShownBeforeIsLetGoOnlyOnceTheNextIsShown) {
    HoldingView shown;
    // Empty strings are enough for both services, as no recorder file is opened here.
    shown.SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    ASSERT_TRUE(shown.Bind(live));
    ASSERT_TRUE(shown.OpenFile(Recorded(300, "first.osc")));
    const bool active = shown.SeriesAt(7).IsActive();
    const TColor color = shown.SeriesAt(7).GetColor();
    // Drops what the first open let go, so that the next check sees only what the second one hands
    // over.
    shown.held.clear();

    ASSERT_TRUE(shown.OpenFile(Recorded(120, "second.osc")));
    ASSERT_EQ(shown.held.size(), 1u);
    // The cast back from void has to name the exact type the core hands over, as nothing checks
    // it. If the core keeps its series in another type, this line must change with it.
    const auto& before =
        *std::static_pointer_cast<std::array<TOscSeriesData, osckeeper::kCount>>(shown.held[0]);
    EXPECT_EQ(before[7].Count(), 300u) << "the points of the recording shown before";
    EXPECT_EQ(shown.SeriesAt(7).Count(), 120u);
    // The new series are fresh objects, so the active state and the colour must be carried over
    // from the old ones.
    EXPECT_EQ(shown.SeriesAt(7).IsActive(), active);
    EXPECT_EQ(shown.SeriesAt(7).GetColor(), color);
}

// A change of language binds the oscilloscope again: the shown recording's title takes the
// new language's words and form of dates at once.
TEST_F(RecordingShown, TheTitleOfARecordingFollowsAChangeOfLanguage) {
    const std::string recorded = Recorded(3);
    const QDateTime written = QFileInfo(QString::fromStdString(recorded)).lastModified();
    // Captured by reference in the hook, so a new value changes every later translation without
    // installing the hook again.
    std::string language;
    SetTranslateHook([&language](const std::string& key) { return "[" + language + " " + key + "]"; });
    const auto dated = [&](const char* languageFile) {
        // The expected date goes through the same locale of the system, so the test holds on
        // machines with different settings.
        return "live.osc  (" + DateFormFor(QLocale::system(), languageFile).DateTime(written).toStdString() +
               ")";
    };
    // An oscilloscope file shows its date, so its form has to follow the language. The recorder
    // file's title has translated words, so both kinds of title are covered.
    const struct {
        std::string file;
        std::string polish;
        std::string english;
    } recordings[] = {
        {recorded, dated("Polish.lng"), dated("English.lng")},
        {Fixture("recorder_gen7.rej"), "[pl 580]  \"recorder_gen7.rej\"", "[en 580]  \"recorder_gen7.rej\""},
    };
    for (const auto& r : recordings) {
        SCOPED_TRACE(r.file);
        language = "pl";
        FollowProgramLanguage("Polish.lng");
        ASSERT_TRUE(view.OpenFile(r.file));
        EXPECT_THAT(view.View.title, StartsWith(r.polish));
        language = "en";
        FollowProgramLanguage("English.lng");
        // The file is not opened again: binding the live model while a recording is shown has to
        // rebuild the title.
        ASSERT_TRUE(view.Bind(live));
        EXPECT_THAT(view.View.title, StartsWith(r.english));
        EXPECT_EQ(view.View.title.find("[pl "), std::string::npos);
    }
    // The language is shared by the whole program, so it is reset for the tests that follow.
    FollowProgramLanguage({});
}

TEST_F(RecordingShown, ARecorderFileIsPagedThroughItsRecordedController) {
    EventLog events(view);
    ASSERT_TRUE(view.OpenFile(Fixture("recorder_gen7.rej")));
    // The last event tells the kinds of file apart: "recorder" here, "adaptation" for an
    // oscilloscope recording with OBD data.
    EXPECT_EQ(events.log, (std::vector<std::string>{"cursor", "shown", "recorder"}));
    EXPECT_TRUE(view.IsRecorderFile());
    EXPECT_EQ(view.GetSampleCount(), 3);
    EXPECT_EQ(view.VirtualVark, view.FileVark) << "the keepers read the recorded controller's numbers";
    ASSERT_EQ(Series(7).Count(), 3u);
    // The series draws thousands of revolutions, so record 2 at 2750 is drawn as 2.75.
    EXPECT_DOUBLE_EQ(Series(7).GetY(2), 2.75);
    view.LoadSample(1);
    EXPECT_DOUBLE_EQ(Param(*view.FileVark, 1030).GetValue(), 2650.0);
}

TEST_F(RecordingShown, AMovingWindowOfARecorderFileShowsEachRecordInItsPlace) {
    // The generation-2 fixture's first record repeated, engine speed 1000 + i in record i.
    const osctest::Bytes fixture = osctest::ReadFile(Fixture("recorder_gen2.rej"));
    constexpr std::size_t kHeader = 41;
    constexpr std::size_t kRecord = 73;
    osctest::Bytes bytes(fixture.begin(), fixture.begin() + kHeader);
    for (int i = 0; i < 300; ++i) {
        osctest::Bytes record(fixture.begin() + kHeader, fixture.begin() + kHeader + kRecord);
        // The speed takes two bytes, hundreds and remainder. Record 257 gets 10 + 2 = 12 and 57,
        // which read as 1257.
        record[4 + 38] = static_cast<std::uint8_t>(10 + i / 100);
        record[4 + 39] = static_cast<std::uint8_t>(i % 100);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    osctest::WriteFile(Path("long.rej"), bytes);
    ASSERT_TRUE(view.OpenFile(Path("long.rej")));
    EXPECT_EQ(view.GetSampleCount(), 300);
    // A short step forward, a short step back, a jump to the far end (300 - 200 = 100) and one to
    // the start. The windows overlap, so points kept from the window before would show up at the
    // wrong place.
    for (const int position : {50, 45, 100, 0}) {
        view.SetScrollPosition(position);
        ASSERT_EQ(Series(7).Count(), 200u) << position;
        for (std::size_t i = 0; i < 200; i += 13) {
            // The x is the record's number in the file, not its place in the window: at position
            // 50 the first point stands at 50.
            EXPECT_DOUBLE_EQ(Series(7).GetX(i), position + static_cast<double>(i));
            EXPECT_NEAR(Series(7).GetY(i), (1000.0 + position + static_cast<double>(i)) * 0.001, 1e-9) << position;
        }
    }
    // Widening takes in the whole file, so the last point is record 299, drawn as 1299 * 0.001 =
    // 1.299.
    view.WidenView();
    EXPECT_EQ(Series(7).Count(), 300u);
    EXPECT_NEAR(Series(7).GetY(299), 1.299, 1e-9);
}

TEST_F(RecordingShown, TheCursorShowsTheRecordedResultantCorrectionsOfAReverseCorrectingController) {
    // Recorded from a controller with reverse OBD correction on, which the recording does not
    // carry: its resultant corrections are not what the trims give without the switch.
    Param(*live, 1336).SetValue(1.0);
    // Marks the OBD as active, since samples without it are drawn as gaps in the channels that
    // depend on it.
    Param(*live, 680).SetValue(1.0);
    constexpr int kSamples = 10;
    // 100 / 128 % is the step in which OBD fuel trims are coded, so sample 8 has a trim of 16
    // steps, or 12.5 %.
    constexpr double kStep = 100.0 / 128.0;
    std::vector<std::array<double, 6>> recorded;
    TOscyloskopCore recorder;
    (void)recorder.Bind(live);
    for (int i = 0; i < kSamples; ++i) {
        Param(*live, 653).SetValue(2 * i * kStep);
        Param(*live, 654).SetValue(-i * kStep);
        Param(*live, 660).SetValue(-3 * i * kStep);
        Param(*live, 661).SetValue(8 * kStep);
        // The resultants 665 and 666 are worked out from the trims here, so this has to come
        // before both the reading below and AddSample.
        live->Process();
        std::array<double, 6> values{};
        std::size_t k = 0;
        for (const int number : {653, 654, 665, 660, 661, 666}) {
            values[k++] = Param(*live, number).GetValue();
        }
        recorded.push_back(values);
        recorder.AddSample();
    }
    // Index 2 is parameter 665. Sample 8 has trims of 12.5 and -6.25, which simply added give
    // +6.25. A result below -10 proves that the switch took effect, without which the rest of the
    // test would show nothing.
    ASSERT_LT(recorded[8][2], -10.0) << "reverse correction: +12.5 % short-term gives a negative resultant";
    ASSERT_TRUE(recorder.LiveRecording.SaveToFile(Path("reverse.osc")));

    ASSERT_TRUE(view.OpenFile(Path("reverse.osc")));
    // The samples jump back and forth, so values left from the sample before would be noticed.
    for (const int sample : {8, 3, 9, 5}) {
        view.MouseMoved(sample, false, false);
        std::size_t k = 0;
        for (const int number : {653, 654, 665, 660, 661, 666}) {
            // The numbers run in the order in which they were recorded, so k walks through both
            // lists in step.
            EXPECT_NEAR(Param(*view.FileVark, number).GetValue(), recorded[static_cast<std::size_t>(sample)][k++],
                        0.05)
                << "parameter " << number << " at sample " << sample;
        }
    }
}

TEST_F(RecordingShown, AnOpenedRecordingsModelHoldsTheSampleUnderTheCursorBeforeAnyWindowBinds) {
    // The cursor stands in the middle of the samples in view, so that it is seen.
    const struct {
        // With 300 samples 200 are in view, so the cursor stands at 100 and the speed is 1100.
        // With 51 it stands at 25, with three records at 1, and a single sample leaves 0.
        std::string file;
        double cursor;
        double rpm;
    } cases[] = {{Recorded(300, "long.osc"), 100.0, 1100.0},
                 {Recorded(51, "short.osc"), 25.0, 1025.0},
                 {Fixture("recorder_gen7.rej"), 1.0, 2650.0},
                 {Recorded(1, "one.osc"), 0.0, 1000.0}};
    // Reads the model while the event is being raised. A check after OpenFile could not tell
    // whether the sample was loaded before the listeners ran or after.
    struct ShownWith {
        void Read() { rpm = Param(*view->FileVark, 1030).GetValue(); }
        TOscyloskopCore* view;
        double rpm = 0.0;
    } shownWith{&view};
    view.OnFileShown.AddSimple(&shownWith, &ShownWith::Read);
    EventLog events(view);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Moves the cursor away first, so that each open has to place it anew instead of finding
        // it where the last one left it.
        view.MouseMoved(150.0, false, false);
        events.log.clear();
        ASSERT_TRUE(view.OpenFile(c.file));
        EXPECT_TRUE(view.View.cursorActive);
        EXPECT_DOUBLE_EQ(view.View.cursorX, c.cursor);
        EXPECT_DOUBLE_EQ(shownWith.rpm, c.rpm);
        const auto shown = std::find(events.log.begin(), events.log.end(), "shown");
        // std::prev needs an element before this one, so an event at the very start has to stop
        // the test.
        ASSERT_NE(shown, events.log.begin());
        EXPECT_EQ(*std::prev(shown), "cursor") << "the windows that follow the cursor are told first";
    }
    // The listener is a local object and view outlives it, so it has to be taken off before the
    // test ends.
    view.OnFileShown.RemoveSimple(&shownWith, &ShownWith::Read);
}

TEST_F(RecordingShown, AfterOtherSamplesWereLoadedTheModelShowsTheCursorsSampleAgain) {
    const struct {
        std::string file;
        double cursor;
        double rpm;
    } cases[] = {{Recorded(50), 20.0, 1020.0}, {Fixture("recorder_gen7.rej"), 1.0, 2650.0}};
    EventLog events(view);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(view.OpenFile(c.file));
        view.MouseMoved(c.cursor, false, false);
        // Loads the last sample, 49 of 50, which puts 1049 in the model while the cursor stays at
        // 20. ShowCursorValues must bring back 1020.
        view.LoadSample(view.GetSampleCount() - 1);
        events.log.clear();
        view.ShowCursorValues();
        EXPECT_DOUBLE_EQ(Param(*view.FileVark, 1030).GetValue(), c.rpm);
        EXPECT_EQ(events.log, std::vector<std::string>{"cursor"});
    }
}

// A recording opened once is read by both readers through that one opening: a file put at
// its name afterwards (here junk renamed over it) is neither tried nor shown, and a recorder
// file goes on paging through the file that was opened.
TEST_F(RecordingShown, BothReadersReadTheOneOpeningNotWhateverIsLaterAtItsName) {
    const std::string recorderFile = Path("recorder.osc");
    // A recorder file under an oscilloscope name: the reader has to be chosen by the content, not
    // by the ending.
    std::filesystem::copy_file(Fixture("recorder_gen2.rej"), recorderFile);
    const struct {
        const char* what;
        std::string path;
        bool recorder;
    } cases[] = {{"a recorder file", recorderFile, true}, {"an oscilloscope file", Recorded(50), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // LLONG_MAX sets no limit of its own on the size when the file is opened.
        const TRegularFile file = TRegularFile::Open(c.path, LLONG_MAX);
        ASSERT_TRUE(file.IsOpen());
        osctest::WriteFile(Path("junk"), std::vector<std::uint8_t>(64, 0xEE));
        // The rename gives the name to another file and leaves the opened one intact. Writing junk
        // to the path directly would change the very file that is held open.
        std::filesystem::rename(Path("junk"), c.path);
        ASSERT_TRUE(view.OpenFile(c.path, file));
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(view.IsRecorderFile(), c.recorder);
        if (c.recorder) {
            // Loaded after the replacement, so record 2 has to come from the opened file: 2750,
            // and not junk.
            view.LoadSample(2);
            EXPECT_DOUBLE_EQ(Param(*view.FileVark, 1030).GetValue(), 2750.0);
        } else {
            EXPECT_EQ(view.GetSampleCount(), 50);
        }
    }

    // A file the caller could not open is refused with its reason.
    const TRegularFile missing = TRegularFile::Open(Path("missing.osc"), LLONG_MAX);
    EXPECT_FALSE(view.OpenFile(Path("missing.osc"), missing));
    EXPECT_FALSE(Boxes().empty());
}

TEST_F(RecordingShown, AFailedOpenLeavesTheShownRecorderFileAsItWas) {
    ASSERT_TRUE(view.OpenFile(Fixture("recorder_gen2.rej")));
    // Twenty bytes that neither reader accepts, so the refusal comes from the content and not from
    // a missing file.
    osctest::WriteFile(Path("junk.osc"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    EventLog events(view);
    EXPECT_FALSE(view.OpenFile(Path("junk.osc")));
    EXPECT_FALSE(Boxes().empty()) << "the reader said why";
    EXPECT_FALSE(view.OpenFile(Path("missing.osc")));
    // No window may hear of an open that failed, or it would drop what is still shown.
    EXPECT_TRUE(events.log.empty());
    EXPECT_TRUE(view.IsRecorderFile());
    // A failed open has to release this mark too, or every later one would be turned away.
    EXPECT_TRUE(view.OpenIdle);
    view.LoadSample(2);
    EXPECT_DOUBLE_EQ(Param(*view.FileVark, 1030).GetValue(), 2750.0) << "the file is still read";

    view.OpenIdle = false; // another open runs
    // The recording is a good one, so only the mark of a running open can be the reason for the
    // refusal.
    EXPECT_FALSE(view.OpenFile(Recorded(10)));
    EXPECT_TRUE(view.IsRecorderFile());
}

TEST_F(RecordingShown, ARecordingTheFreeMemoryCannotHoldIsRefusedBeforeItIsDecoded) {
    // Files at the reader's largest size, sparse: records of zeros that take no disk. Each
    // sample takes a double for every value channel in memory (version 14: 42 of them and 7
    // bytes, 343 bytes for a 185-byte record), and more to be shown.
    const auto magic = [](const std::string& text) {
        osctest::Bytes bytes(11, 0);
        bytes[0] = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), bytes.begin() + 1);
        return bytes;
    };
    const struct {
        const char* name;
        std::uint8_t version;
        std::size_t tables;
        std::size_t record;
        std::int64_t channelBytes;
    } cases[] = {{"version 14", 14, 512, 185, 343}, {"version 2", 2, 4096, 64, 208}};
    // The largest position a signed 32-bit number holds, and so the largest file the reader takes.
    static constexpr std::int64_t kReaderLimit = INT32_MAX;
    static constexpr std::int64_t kFree = 64LL * 1024 * 1024;
    SetAvailableMemorySource([] { return std::optional<std::int64_t>(kFree); });
    const TScopeGuard systemAgain([] { SetAvailableMemorySource({}); });
    // Replaces the rig's hook with one that lets both placeholders through, so the figures can be
    // read from the box.
    SetTranslateHook([](const std::string& key) { return "[" + key + " %NEED% %FREE%]"; });
    const std::string shown = Recorded(300);
    ASSERT_TRUE(view.OpenFile(shown)) << "a recording that fits opens";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 11 bytes of magic, two 16-bit numbers and the tables: 527 bytes for version 14 and 4111
        // for version 2.
        osctest::Bytes header = magic("VarkOscV2");
        header.insert(header.end(), {c.version, 0, 10, 0});
        header.resize(header.size() + c.tables);
        const std::string huge = Path(std::string("huge") + c.name + ".osc");
        osctest::WriteFile(huge, header);
        // Extends the file to the limit after the header is written; the added part reads as
        // zeros.
        std::filesystem::resize_file(huge, kReaderLimit);
        presenter->boxes.clear();

        EXPECT_FALSE(view.OpenFile(huge));
        ASSERT_EQ(Boxes().size(), 1u);
        const std::string said = Boxes()[0].text;
        EXPECT_EQ(said.rfind("[1550_3 ", 0), 0u) << said;
        // For version 14 this is (2147483647 - 527) / 185 = 11608016 whole records. At 343 bytes
        // each they need about 3797 MB, against 64 MB free.
        const std::int64_t records = (kReaderLimit - static_cast<std::int64_t>(header.size())) /
                                     static_cast<std::int64_t>(c.record);
        // "[1550_3 " is 8 characters long, so the number starts there, and stoll stops at the
        // first character that is no digit. The box gives megabytes.
        const std::int64_t needed = std::stoll(said.substr(8)) * 1024 * 1024;
        EXPECT_GE(needed, records * c.channelBytes) << "at least what the channels would take";
        EXPECT_NE(said.find(FormatFileSizeBound(kFree)), std::string::npos) << said;
        // The refusal must come before anything shown is replaced, so both the name and the count
        // are those of the earlier file.
        EXPECT_EQ(view.GetShownFileName(), shown) << "the recording shown stays";
        EXPECT_EQ(view.GetSampleCount(), 300);
    }
}

TEST_F(RecordingShown, ZoomStepsByAHundredWithinTheRecording) {
    ASSERT_TRUE(view.OpenFile(Recorded(250)));
    view.WidenView();
    // From 200 a step would give 300, but the view stops at the recording's 250 samples and
    // nothing is left to scroll.
    EXPECT_EQ(view.VisiblePoints, 250);
    EXPECT_EQ(view.View.scrollMax, 0);
    view.NarrowView();
    // From 250 the step lands on 100 and not on 150, which leaves 250 - 100 = 150 to scroll.
    EXPECT_EQ(view.VisiblePoints, 100);
    EXPECT_EQ(view.View.scrollMax, 150);
    EXPECT_DOUBLE_EQ(view.View.bottomMax, 100.0);
    view.NarrowView();
    EXPECT_EQ(view.VisiblePoints, 100) << "not below 100";

    ASSERT_TRUE(view.OpenFile(Recorded(150, "short.osc")));
    EXPECT_EQ(view.VisiblePoints, 200);
    view.WidenView();
    view.NarrowView();
    // With 150 samples the window stays at its 200 points, and neither widening nor narrowing
    // changes it.
    EXPECT_EQ(view.VisiblePoints, 200) << "a recording shorter than the window";
    EXPECT_EQ(view.View.scrollMax, 0);
}

TEST_F(RecordingShown, GoingToASampleCentresTheWindowWithinTheRecording) {
    view.GoToSample(50.0);
    EXPECT_EQ(view.View.scrollPosition, 0) << "live: nothing to go to";
    ASSERT_TRUE(view.OpenFile(Recorded(1000)));
    EventLog events(view);
    // Half a window of 200 goes before the sample: 500 gives 400. For 50 that would be -50, held
    // at 0, and for 990 it would be 890, held at 1000 - 200 = 800.
    const struct {
        double x;
        int position;
    } cases[] = {{500.0, 400}, {50.0, 0}, {990.0, 800}};
    for (const auto& c : cases) {
        view.GoToSample(c.x);
        EXPECT_EQ(view.View.scrollPosition, c.position) << c.x;
        EXPECT_DOUBLE_EQ(view.View.bottomMin, c.position);
        EXPECT_DOUBLE_EQ(view.View.cursorX, c.x);
        // The model follows the sample asked for, even where the window could not be centred on
        // it.
        EXPECT_DOUBLE_EQ(Param(*view.FileVark, 1030).GetValue(), 1000.0 + c.x);
    }
    EXPECT_FALSE(events.log.empty());
    EXPECT_EQ(events.log.back(), "cursor");
    // The scroll bar moves the window and the cursor with it.
    view.SetScrollPosition(100);
    EXPECT_DOUBLE_EQ(view.View.bottomMin, 100.0);
    // The window went from 800 to 100, so the cursor moves back by the same 700 samples, from 990
    // to 290.
    EXPECT_DOUBLE_EQ(view.View.cursorX, 990.0 - 700.0);
    // The mouse at an edge scrolls by five samples a step.
    view.MouseMoved(150.0, false, true);
    view.AutoScrollStep();
    EXPECT_EQ(view.View.scrollPosition, 105);
}

TEST_F(RecordingShown, AVanishedRecorderFileReturnsToLiveData) {
    std::filesystem::copy_file(Fixture("recorder_gen2.rej"), Path("copy.rej"));
    ASSERT_TRUE(view.OpenFile(Path("copy.rej")));
    std::filesystem::remove(Path("copy.rej"));
    // No close is called here. Redrawing after the file's name is gone has to end file mode by
    // itself and set live data running again.
    view.UndoZoom();
    EXPECT_FALSE(view.IsFileMode());
    EXPECT_TRUE(view.Running);
}

TEST_F(RecordingShown, RecSavesTheLiveRecordingAndClearsTheChartOnlyAfterASave) {
    view.AddSample();
    view.AddSample();
    // The folder does not exist, so the save has to fail after the user has picked a name.
    chooser.AnswerFile(Path("missing-folder/x.osc"));
    view.ButtonRecClick();
    EXPECT_EQ(Series(7).Count(), 2u) << "a failed save keeps the chart";
    // Header and two records, 527 + 370 = 897 bytes: the failed save leaves the recording complete
    // for another try.
    EXPECT_EQ(view.LiveRecording.Buffer.GetSize(), 527 + 2 * 185);
    ASSERT_EQ(chooser.questions.size(), 1u);
    EXPECT_EQ(chooser.questions[0].filter, "[1550]");

    chooser.AnswerFile(Path("saved.osc"));
    view.ButtonRecClick();
    EXPECT_EQ(Series(7).Count(), 0u);
    // Only the header is left, so a new recording has begun.
    EXPECT_EQ(view.LiveRecording.Buffer.GetSize(), 527);
    EXPECT_EQ(std::filesystem::file_size(Path("saved.osc")), 527u + 2 * 185);
    // The folder of the last answer is proposed again, although the save there failed.
    EXPECT_EQ(chooser.questions[1].proposed, Path("missing-folder/"));
}

TEST_F(RecordingShown, RecCopiesTheShownRecorderFileButNeverOntoItself) {
    std::filesystem::copy_file(Fixture("recorder_gen2.rej"), Path("shown.rej"));
    ASSERT_TRUE(view.OpenFile(Path("shown.rej")));
    const auto size = std::filesystem::file_size(Path("shown.rej"));
    // Answers with the file being shown. It must be refused with a box and keep its size, since
    // opening it for writing would empty the source of the copy.
    chooser.AnswerFile(Path("shown.rej"));
    view.ButtonRecClick();
    EXPECT_EQ(Boxes().size(), 1u) << "refused";
    EXPECT_EQ(std::filesystem::file_size(Path("shown.rej")), size);

    chooser.AnswerFile(Path("copy.rej"));
    view.ButtonRecClick();
    EXPECT_EQ(std::filesystem::file_size(Path("copy.rej")), size);
    // The copy also takes over the modification time of the original.
    EXPECT_EQ(std::filesystem::last_write_time(Path("copy.rej")), std::filesystem::last_write_time(Path("shown.rej")));
}

TEST_F(RecordingShown, PlayFromARecordingKeepsTheUnsavedLiveRecording) {
    // One unsaved sample makes the live recording 527 + 185 = 712 bytes long, the size looked for
    // after the return to live data.
    view.AddSample();
    ASSERT_TRUE(view.OpenFile(Recorded(20)));
    view.ButtonRecClick(); // an oscilloscope file shown: nothing to save
    EXPECT_TRUE(chooser.questions.empty());
    // The first press only leaves the file and keeps that sample. It takes a second press, in live
    // mode, to start the recording afresh at 527 bytes.
    view.ButtonPlayClick();
    EXPECT_FALSE(view.IsFileMode());
    EXPECT_EQ(view.LiveRecording.Buffer.GetSize(), 527 + 185);
    view.ButtonPlayClick();
    EXPECT_EQ(view.LiveRecording.Buffer.GetSize(), 527) << "in live mode Play starts it afresh";
}

} // namespace
