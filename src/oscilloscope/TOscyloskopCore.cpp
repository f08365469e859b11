/*
 * Turns samples from a controller model, or the contents of a recording, into the points of one
 * fixed set of chart series. Each keeper is tied to the series at its own table position; a live
 * sample passes through all keepers and then into the live recording. Opening a recording stops
 * live drawing and fills the chart from stored columns or, for a recorder file, from just the
 * records in view. That show has two stages: the chart first, then `FinishShowing`, which
 * completes the file model and tells the other windows, so methods relying on that model call it
 * first. `FileMode`, `RecorderLayout` and `FileVark` decide which path a call takes.
 */
#include "TOscyloskopCore.h"

#include "MessageBoxFlags.h"
#include "OscFileChannels.h"
#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TChoicePresenter.h"
#include "TCzytnikPlikuOscyloskopu.h"
#include "TDialogBox.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerVark_v2.h"
#include "TOpiekunWykresuUVO2.h"
#include "TOscilloscopeSource.h"
#include "TScopeGuard.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include <cmath>

namespace {

using TLayout = TStrukturaPlikuOscyloskopu_VarkOscV2_v14;
using TLayoutV2 = TStrukturaPlikuOscyloskopu_VarkOscV2_v2;

constexpr int kTimerPeriodMs = 100;
// A TColor holds blue in its high byte and red in its low one, so 0xFF0000 below is blue, not red.
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;

/// The keeper position of each series other windows set one by one.
constexpr std::array<int, TOscyloskopCore::SeriesCount> kSingleSeries = {
    osckeeper::kCisnGazu, osckeeper::kCisnMAP,   osckeeper::kLambda1,  osckeeper::kLambda2,
    osckeeper::kZasilanie, osckeeper::kRPM,      osckeeper::kObciazenie, osckeeper::kTempGazu,
    osckeeper::kTempReduktora};

/// Where a recorded channel takes its value: the raw value of a keeper, as a double...
struct TDoubleChannel {
    // Names a column by pointer to member, so one loop in `Record` serves all of them. Members of
    // the v2 layout fit too, because the v14 layout derives from it.
    std::vector<double> TLayout::*channel;
    int keeper;
};
/// ...or as a byte; a negative keeper stands for the view's parameter 1232.
struct TByteChannel {
    std::vector<std::uint8_t> TLayout::*channel;
    int keeper;
};

// Keeper positions start at 0, so -1 cannot collide with one; `Record` tests for it before it
// indexes `Keepers`.
constexpr int kAdaptation3dChannel = -1;

// Pairs each column with the keeper that feeds it. The injection times count on eight consecutive
// keeper positions from `kCzasBenz1` and from `kCzasGaz1`, as `SetInjectorSeries` does. A column
// listed twice would get two values per sample and run ahead of the others.
const std::array<TDoubleChannel, 42> kDoubleChannels = {{
    {&TLayoutV2::PracaNaGazie, osckeeper::kPracaNaGazie},
    {&TLayoutV2::RPM, osckeeper::kRPM},
    {&TLayoutV2::CisnGazu, osckeeper::kCisnGazu},
    {&TLayoutV2::CisnMAP, osckeeper::kCisnMAP},
    {&TLayoutV2::Lambda1, osckeeper::kLambda1},
    {&TLayoutV2::Zasilanie, osckeeper::kZasilanie},
    {&TLayoutV2::CzasBenz1, osckeeper::kCzasBenz1},
    {&TLayoutV2::CzasBenz2, osckeeper::kCzasBenz1 + 1},
    {&TLayoutV2::CzasBenz3, osckeeper::kCzasBenz1 + 2},
    {&TLayoutV2::CzasBenz4, osckeeper::kCzasBenz1 + 3},
    {&TLayoutV2::CzasBenz5, osckeeper::kCzasBenz1 + 4},
    {&TLayoutV2::CzasBenz6, osckeeper::kCzasBenz1 + 5},
    {&TLayoutV2::CzasBenz7, osckeeper::kCzasBenz1 + 6},
    {&TLayoutV2::CzasBenz8, osckeeper::kCzasBenz1 + 7},
    {&TLayoutV2::CzasGaz1, osckeeper::kCzasGaz1},
    {&TLayoutV2::CzasGaz2, osckeeper::kCzasGaz1 + 1},
    {&TLayoutV2::CzasGaz3, osckeeper::kCzasGaz1 + 2},
    {&TLayoutV2::CzasGaz4, osckeeper::kCzasGaz1 + 3},
    {&TLayoutV2::CzasGaz5, osckeeper::kCzasGaz1 + 4},
    {&TLayoutV2::CzasGaz6, osckeeper::kCzasGaz1 + 5},
    {&TLayoutV2::CzasGaz7, osckeeper::kCzasGaz1 + 6},
    {&TLayoutV2::CzasGaz8, osckeeper::kCzasGaz1 + 7},
    {&TLayoutV2::TempGazu, osckeeper::kTempGazu},
    {&TLayoutV2::TempReduktora, osckeeper::kTempReduktora},
    {&TLayoutV2::Lambda2, osckeeper::kLambda2},
    {&TLayoutV2::PodgrzewanieWlaczone, osckeeper::kPodgrzewanieWlaczone},
    {&TLayout::Obciazenie, osckeeper::kObciazenie},
    {&TLayout::OBD_IloscBledow, osckeeper::kOBD_IloscBledow},
    {&TLayout::OBD_STFT_B1, osckeeper::kOBD_STFT_B1},
    {&TLayout::OBD_LTFT_B1, osckeeper::kOBD_LTFT_B1},
    {&TLayout::OBD_Obroty, osckeeper::kOBD_Obroty},
    {&TLayout::STFT_B1, osckeeper::kSTFT_B1},
    {&TLayout::LTFT_B1, osckeeper::kLTFT_B1},
    {&TLayout::OBD_STFT_B2, osckeeper::kOBD_STFT_B2},
    {&TLayout::OBD_LTFT_B2, osckeeper::kOBD_LTFT_B2},
    {&TLayout::STFT_B2, osckeeper::kSTFT_B2},
    {&TLayout::LTFT_B2, osckeeper::kLTFT_B2},
    {&TLayout::OBD_PetlaZamknieta, osckeeper::kOBD_PetlaZamknieta},
    {&TLayout::OBD_KorekcjaWypadkowa_B1, osckeeper::kOBD_KorekcjaWypadkowa_B1},
    {&TLayout::OBD_KorekcjaWypadkowa_B2, osckeeper::kOBD_KorekcjaWypadkowa_B2},
    {&TLayout::UVO2_STFT, osckeeper::kUVO2_STFT},
    {&TLayout::UVO2_Odchylka, osckeeper::kUVO2_Odchylka},
}};

const std::array<TByteChannel, 7> kByteChannels = {{
    {&TLayout::OBD_Aktywnosc, osckeeper::kOBD_Aktywnosc},
    {&TLayout::Par_Mapa_Adaptacja3dWlaczona, kAdaptation3dChannel},
    {&TLayout::OproznianieWlaczone, osckeeper::kOproznianieWlaczone},
    {&TLayout::UVO2_WymuszonaPracaNaBenzynie, osckeeper::kUVO2_WymuszonaPracaNaBenzynie},
    {&TLayout::UVO2_OdchylkaPoprawna, osckeeper::kUVO2_OdchylkaPoprawna},
    {&TLayout::UVO2_wTrybieOpenLoop, osckeeper::kUVO2_wTrybieOpenLoop},
    {&TLayout::UVO2_OczekiwanieNaRozgrzanieSilnika, osckeeper::kUVO2_OczekiwanieNaRozgrzanieSilnika},
}};

/// A byte channel keeps the value truncated toward zero and held to 0..255: a value out of
/// range records the nearer end instead of its low bits (256 would otherwise read as 0).
std::uint8_t SaturatedByte(double value) {
    // Written as a negated comparison so that NaN, which fails every comparison, ends here as 0
    // together with zero and the negatives.
    if (!(value > 0.0)) {
        return 0;
    }
    // Past this test the value lies between 0 and 255, where the cast is defined: 254.9 gives 254
    // and 0.7 gives 0, while 300 has already returned 255.
    if (value >= 255.0) {
        return 255;
    }
    return static_cast<std::uint8_t>(value);
}

// The plain kind leaves the switch and shares the final return with a kind no case names, so a
// keeper always comes back.
std::unique_ptr<TOpiekunWykresu> MakeKeeper(TKeeperKind kind) {
    switch (kind) {
    case TKeeperKind::Obd:
        return std::make_unique<TOpiekunWykresuOBD>();
    case TKeeperKind::Uvo2:
        return std::make_unique<TOpiekunWykresuUVO2>();
    case TKeeperKind::Plain:
        break;
    }
    return std::make_unique<TOpiekunWykresu>();
}

// Sets the period without starting the timer; the constructor brings all three timers to this
// state before it gives them handlers.
void StopTimer(TImprovedVCLTimer& timer) {
    timer.SetEnabled(false);
    timer.SetInterval(kTimerPeriodMs);
}

} // namespace

// The hooks and timer handlers capture `this`, and the keepers point into `series_`, an array
// inside the object. Both stay valid because the class cannot be copied and so keeps its address.
TOscyloskopCore::TOscyloskopCore() {
    navigation_.SetHooks({
        .fileMode = [this] { return FileMode; },
        .running = [this] { return Running; },
        .windowMoved = [this] { LoadRecorderWindow(); },
        .cursorMoved = [this](double x) { ShowValuesAt(x); },
        .viewChanged = [this] { ViewChanged(); },
    });
    StopTimer(TimerZwieksz);
    StopTimer(TimerZmniejsz);
    StopTimer(TimerAutoScroll);
    TimerZwieksz.OnTimer = [this](void*) { WidenView(); };
    TimerZmniejsz.OnTimer = [this](void*) { NarrowView(); };
    TimerAutoScroll.OnTimer = [this](void*) { AutoScrollStep(); };
    const std::span<const TOscKeeperRow> rows = OscKeeperTable();
    owned_.reserve(rows.size());
    Keepers.reserve(rows.size());
    // Row i of the table, `series_[i]` and `Keepers[i]` belong together throughout the class.
    // `Keepers` holds plain pointers for use, `owned_` the ownership in the same order.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TOscKeeperRow& row = rows[i];
        std::unique_ptr<TOpiekunWykresu> keeper = MakeKeeper(row.kind);
        keeper->Scale = row.scale;
        keeper->Offset = row.offset;
        keeper->Series = &series_[i];
        series_[i].SetActive(row.active);
        series_[i].SetColor(row.color);
        Keepers.push_back(keeper.get());
        owned_.push_back(std::move(keeper));
    }
    // The fake line is the time base handed to the other keepers, not a measured value, so a
    // search has nothing to find in it.
    Keepers[osckeeper::kFakeLine]->Searchable = false;
}

TOscyloskopCore::~TOscyloskopCore() = default;

// The waiting part of a show runs before the new model goes in. That part may itself lead back
// here through the binder; the nested call then finds nothing waiting and simply binds.
bool TOscyloskopCore::Bind(std::shared_ptr<TAVirtualVark> model) {
    if (!model) {
        return false;
    }
    FinishShowing();
    BindModel(model);
    if (FileMode) {
        // Bound again after a change of language: the recording's title speaks the new one.
        View.title = RecorderLayout != nullptr ? RecorderLayout->Describe()
                                               : TCzytnikPlikuOscyloskopu::DescribeFile(ShownFileName);
        ViewChanged();
    }
    return true;
}

// Runs again on each bind, so it must overwrite what the former model left. Numbers, gates and the
// time base are set before a keeper receives the model, and captions come after.
void TOscyloskopCore::BindModel(const std::shared_ptr<TAVirtualVark>& model) {
    LiveRecording.BeginRecording();
    VirtualVark = model;
    const std::span<const TOscKeeperRow> rows = OscKeeperTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Keepers[i]->SetParameterNumber(rows[i].parameter);
        // Only keepers of the OBD type have a second parameter; for the others the row's gate is
        // not used.
        if (auto* gated = dynamic_cast<TOpiekunWykresuOBD*>(Keepers[i])) {
            gated->SetSecondParameterNumber(rows[i].gate);
        }
    }
    // Cleared on failure so that no pointer into the model bound before survives; `Record` then
    // stores 0 for this channel.
    if (!VirtualVark->GetScalarParam(Par_Mapa_Adaptacja3dWlaczona, Adaptation3dOnParam)) {
        Adaptation3dOnParam = nullptr;
    }
    TOscSeriesData* timeBase = &series_[osckeeper::kFakeLine];
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->TimeBaseSeries = timeBase;
        keeper->SetVirtualVark(VirtualVark);
    }
    // Both series are hidden by each bind, even if they were switched on before it.
    series_[osckeeper::kOBD_KorekcjaWypadkowa_B1].SetActive(false);
    series_[osckeeper::kOBD_KorekcjaWypadkowa_B2].SetActive(false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // An empty caption in the table leaves the keeper's caption as it is.
        if (*rows[i].caption != '\0') {
            Keepers[i]->Caption = OscCaption(rows[i]);
        }
        if (!rows[i].searchable) {
            Keepers[i]->Searchable = false;
        }
    }
    LookChanged();
}

// Both calls below go through `SetInjectorSeries`, which sets `InjectionSeriesSet`. The defaults
// therefore apply at most once, and not at all after another caller has chosen a look.
void TOscyloskopCore::ApplyInjectionDefaults() {
    if (InjectionSeriesSet) {
        return;
    }
    const std::vector<bool> all(kInjectorSeries, true);
    SetWykresyCzasGaz(all, clGreen);
    SetWykresyCzasBenz(all, clBlue);
}

// Answers true once per lost link: the first refresh without a connection clears the flag and
// returns true, the next finds it cleared and returns false until `AddSample` sets it again.
// Having no model counts as not connected.
bool TOscyloskopCore::FollowLink() {
    // A recording is always current; the live model is looked at again once it is left.
    if (FileMode || !liveTraceCurrent_ || (VirtualVark && VirtualVark->IsConnected())) {
        return false;
    }
    liveTraceCurrent_ = false;
    return true;
}

void TOscyloskopCore::AddSample() {
    // A sample comes with a live answer only: the traces are current again, drawn or not.
    const bool wasStale = !liveTraceCurrent_;
    liveTraceCurrent_ = true;
    // While stopped, or while a recording is shown, the sample is neither drawn nor recorded. Only
    // the colour of stale traces may have to change, and that does not concern a recording's
    // traces.
    if (!Running) {
        if (wasStale && !FileMode) {
            LookChanged();
        }
        return;
    }
    // With 200 points nothing scrolls and the new one makes 201; with 201 each series first
    // scrolls left to make room. All series scroll together, since they share the time base's
    // positions.
    if (series_[osckeeper::kFakeLine].Count() > kLiveWindow) {
        for (TOscSeriesData& series : series_) {
            series.ScrollLeft();
        }
    }
    // The index is read after the scroll and before any keeper adds its point, because the fake
    // line is itself among the keepers and its count grows during the call.
    AppendKeeperSamples(static_cast<int>(series_[osckeeper::kFakeLine].Count()));
    // Traces that turn current again change their colour at once; a sample among samples
    // follows the pace of the live values.
    if (wasStale) {
        LookChanged();
    } else {
        SamplesAdded();
    }
    Record();
}

// Pushes one value into each column the tables name and then closes the sample, so these columns
// stay equally long. Skipping a push for a missing value would shift that column against the rest;
// a substitute is stored instead.
void TOscyloskopCore::Record() {
    for (const TDoubleChannel& c : kDoubleChannels) {
        (LiveRecording.*c.channel).push_back(Keepers[static_cast<std::size_t>(c.keeper)]->GetRawValue());
    }
    for (const TByteChannel& c : kByteChannels) {
        double value = 0.0;
        if (c.keeper == kAdaptation3dChannel) {
            value = Adaptation3dOnParam != nullptr ? Adaptation3dOnParam->GetValue() : 0.0;
        } else {
            value = Keepers[static_cast<std::size_t>(c.keeper)]->GetRawValue();
        }
        (LiveRecording.*c.channel).push_back(SaturatedByte(value));
    }
    LiveRecording.AppendSample();
}

// All keepers get the same index, which ties their points to one moment. Live it is the position
// in the window, for a recorder file the record number.
void TOscyloskopCore::AppendKeeperSamples(int index) {
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->AddSample(index);
    }
}

// Empties the chart only; `LiveRecording` keeps its samples, and a caller wanting a fresh start
// resets that separately.
void TOscyloskopCore::ClearAllSeries() {
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->Series->Clear();
    }
    SeriesChanged();
}

// The position comes from outside, so it is checked: `at` throws `std::out_of_range` beyond the
// table, and a negative position becomes a huge index that throws as well.
void TOscyloskopCore::SetKeeperSeriesLook(int keeper, bool active, TColor color) {
    TOscSeriesData& data = series_.at(static_cast<std::size_t>(keeper));
    data.SetActive(active);
    data.SetColor(color);
    LookChanged();
}

// `SeriesCount` is the size of the table and not a valid argument; the lookup is unchecked.
int TOscyloskopCore::KeeperOfSeries(TSeries series) {
    return kSingleSeries[series];
}

void TOscyloskopCore::Set(TSeries series, bool active, TColor color) {
    TOscSeriesData& data = series_[static_cast<std::size_t>(kSingleSeries[series])];
    data.SetActive(active);
    data.SetColor(color);
    LookChanged();
}

const TOscSeriesData& TOscyloskopCore::SeriesOf(TSeries series) const {
    return series_[static_cast<std::size_t>(kSingleSeries[series])];
}

// `first` must be the start of a block of eight series. Flags {true, false, true} show series 1
// and 3 and hide the other six, the missing flags counting as false. Even an empty list counts as
// a choice and keeps `ApplyInjectionDefaults` from acting later.
void TOscyloskopCore::SetInjectorSeries(int first, const std::vector<bool>& active, TColor color) {
    InjectionSeriesSet = true;
    const std::vector<TColor> shades = LighterShades(color, kInjectorSeries);
    for (std::size_t k = 0; k < kInjectorSeries; ++k) {
        TOscSeriesData& series = series_[static_cast<std::size_t>(first) + k];
        series.SetActive(k < active.size() && active[k]);
        series.SetColor(shades[k]);
    }
    LookChanged();
}

void TOscyloskopCore::SetWykresyCzasBenz(const std::vector<bool>& active, TColor color) {
    SetInjectorSeries(osckeeper::kCzasBenz1, active, color);
}

void TOscyloskopCore::SetWykresyCzasGaz(const std::vector<bool>& active, TColor color) {
    SetInjectorSeries(osckeeper::kCzasGaz1, active, color);
}

std::vector<TColor> TOscyloskopCore::ColorsOf(int first) const {
    std::vector<TColor> colors;
    for (int k = 0; k < kInjectorSeries; ++k) {
        colors.push_back(SeriesAt(first + k).GetColor());
    }
    return colors;
}

std::vector<bool> TOscyloskopCore::ActiveOf(int first) const {
    std::vector<bool> active;
    for (int k = 0; k < kInjectorSeries; ++k) {
        active.push_back(SeriesAt(first + k).IsActive());
    }
    return active;
}

std::uint16_t TOscyloskopCore::LightnessOf(TColor color) {
    return static_cast<std::uint16_t>(ColorToHls(color).lightness);
}

// Converts to hue, lightness and saturation and back, replacing just the lightness, so the shade
// changes while the hue is carried over.
TColor TOscyloskopCore::ColorWithLightness(TColor color, std::uint16_t lightness) {
    THlsColor hls = ColorToHls(color);
    hls.lightness = lightness;
    return HlsToColor(hls);
}

// Recordings.

namespace {

// Compares the files themselves, not the spelling of their paths, so two routes to one file are
// recognised. The error overload does not throw and gives false when the comparison fails, as for
// a target that does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

// `why` is passed as a text argument for the message found under `key`. Without a dialog box the
// call does nothing.
void ReportFailure(const std::string& key, const std::string& why) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        box->AddTextArg("%s", why);
        (void)box->Show(TDialogBox::Error, Translate(key), MB_OK);
    }
}

} // namespace

// A missing file returns false without a message here. Any other refusal travels on inside `file`,
// so that a reader can report its reason.
bool TOscyloskopCore::OpenFile(const std::string& fileName) {
    if (!OpenIdle) {
        return false;
    }
    // Opened once: the readers take turns at this one opening, so each reads the same file.
    TRegularFile file = TRegularFile::Open(fileName, std::numeric_limits<std::int64_t>::max());
    if (file.Refusal() == TFileRefusal::Missing) {
        return false;
    }
    return OpenFile(fileName, file);
}

bool TOscyloskopCore::OpenFile(const std::string& fileName, const TRegularFile& file) {
    if (!OpenIdle) {
        return false;
    }
    // The recording shown before is shown whole before it is left.
    FinishShowing();
    // Stays false until the guard below runs, so an open asked for by a listener during this one
    // is refused rather than nested.
    OpenIdle = false;
    // Runs on each way out, whether by return or by exception; without it one refused file would
    // block later opens.
    const TScopeGuard idle([this] {
        Busy(false);
        OpenIdle = true;
    });
    Busy(true);
    try {
        if (services_.initialiser == nullptr) {
            return false;
        }
        // The recorder reader goes first, whatever the name: it knows its files by content.
        {
            auto reader = std::make_unique<TCzytnikPlikuRejestratora>(services_);
            if (reader->Open(fileName, file)) {
                auto* layout = dynamic_cast<TStrukturaPlikuRejestratora_v1_0*>(reader->GetLayout());
                // This return, like the other refusals, comes before `LeaveShownFile`, so the
                // recording on show is untouched.
                if (layout == nullptr) {
                    return false;
                }
                // Has to precede the move, since it destroys the old reader and clears
                // `RecorderLayout`. `layout` remains valid: moving the pointer does not move the
                // reader it owns.
                LeaveShownFile();
                RecorderReader = std::move(reader);
                FileMode = true;
                ShownFileName = fileName;
                ShowFile(*layout, nullptr);
                return true;
            }
        }
        auto reader = std::make_unique<TCzytnikPlikuOscyloskopu>();
        // Only shown: its values stay as the file stores them, half the memory of doubles.
        reader->SetKeepStoredColumns(true);
        if (!reader->Load(fileName, file)) {
            return false;
        }
        // Must come before `shownMaps_` is filled, because it clears the maps of the recording it
        // leaves.
        LeaveShownFile();
        FileMode = true;
        ShownFileName = fileName;
        TStrukturaPlikuOscyloskopu& layout = *reader->GetLayout();
        // Kept before the windows are bound to the recording: the map chart shows them then.
        shownMaps_ = RecordingMapsOf(layout);
        ShowFile(layout, std::move(reader));
        return true;
    } catch (const std::exception& e) {
        ReportFailure("1550_2", e.what());
        return false;
    }
}

// Used when one recording replaces another, so unlike `ReturnToLive` it does not restore the live
// view. The maps go before anyone is told. The layout pointer and the channels built on it are
// dropped before the reader that owns the layout.
void TOscyloskopCore::LeaveShownFile() {
    if (FileMode) {
        shownMaps_.reset();
        OnFileClosed.Fire(nullptr);
        if (binder_.left) {
            binder_.left();
        }
    }
    RecorderLayout = nullptr;
    recorderChannels_.reset();
    RecorderReader.reset();
}

void TOscyloskopCore::ShowFile(TStrukturaPlikuOscyloskopu& layout,
                               std::unique_ptr<TCzytnikPlikuOscyloskopu> reader) {
    // From here `AddSample` returns early, so live points cannot mix with those of the recording.
    Running = false;
    ResetView();
    View.title = layout.Description;
    View.fileControls = true;
    View.cursorActive = false;
    // Handing the tens of megabytes of the recording shown before back to the system takes a
    // while: it is done once the new recording is on screen.
    auto before = std::make_shared<std::array<TOscSeriesData, osckeeper::kCount>>();
    for (std::size_t k = 0; k < series_.size(); ++k) {
        series_[k].HandOverPoints((*before)[k]);
    }
    LetGoLater(std::move(before));
    // The keepers let go of the former recording's model before the core gives up its own
    // reference to it.
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->UnbindFile();
    }
    FileVark.reset();

    const TOscFileFill fill = FillFromRecording(layout, Keepers);
    // A negative count leaves `MaxPoints` alone; for a recorder file the record count below sets
    // it in either case.
    if (fill.samples >= 0) {
        MaxPoints = fill.samples;
    }
    auto waiting = std::make_unique<TWaitingShow>();
    waiting->adaptationData = fill.adaptationData;
    waiting->reader = std::move(reader);
    // Makes the next `LoadRecorderWindow` read its whole window instead of taking the points now
    // in the series for records of this file.
    recorderWindowValid_ = false;
    // Null for an oscilloscope file. Later code tells the two kinds of recording apart by this
    // pointer.
    RecorderLayout = dynamic_cast<TStrukturaPlikuRejestratora_v1_0*>(&layout);
    if (RecorderLayout != nullptr) {
        const std::shared_ptr<TVark_v2> model = RecorderLayout->GetModel();
        auto* logic = LogicAs<TKontrolerVark_v2>(model->GetControllerLogic());
        // For a recorder file the controller's variant decides this, replacing the answer that
        // came with the fill.
        waiting->adaptationData = logic != nullptr && logic->IsVariantSix();
        MaxPoints = static_cast<int>(RecorderLayout->GetRecordCount());
        // The chart's window of records is read through the recorded controller's model.
        FileVark = model;
        for (TOpiekunWykresu* keeper : Keepers) {
            keeper->BindFile(FileVark);
        }
    }
    // The time base's values are all 0: a byte each holds them as well as a double each, at an
    // eighth of the memory of a long recording.
    Keepers[osckeeper::kFakeLine]->FillFromBytes(
        std::vector<std::uint8_t>(static_cast<std::size_t>(MaxPoints), 0));
    View.scrollVisible = true;
    // The bar ends where the last full window starts: 1000 samples with 200 visible give 800, and
    // 150 samples give 0.
    navigation_.SetScrollMax(std::max(0, MaxPoints - VisiblePoints));
    ScrollBarChange();
    View.cursorActive = true;
    // The cursor starts in the middle of the samples in view, where it is seen (on the left
    // axis it would not be).
    const double lastInView = std::min(View.bottomMax, static_cast<double>(std::max(0, MaxPoints - 1)));
    // A view of 0 to 200 over 1000 samples puts the cursor at 100; with 51 samples the last is 50
    // and the cursor starts at 25. An empty recording gives 0.
    View.cursorX = std::floor((View.bottomMin + lastInView) / 2.0);
    CursorX = View.cursorX;
    ViewChanged();
    SeriesChanged();
    // Stored last, so a redraw above that reaches `FinishShowing` finds nothing waiting and the
    // other windows do not hear of a half-prepared view.
    waitingShow_ = std::move(waiting);
    FinishShowingLater();
}

void TOscyloskopCore::FinishShowing() {
    if (!waitingShow_) {
        return;
    }
    // Taken out before any work: `ShowCursorValues` below and a bind made by the binder both call
    // this method again, and they must find it empty instead of recursing. The local also keeps an
    // oscilloscope file's reader alive until the end.
    const std::unique_ptr<TWaitingShow> waiting = std::move(waitingShow_);
    try {
        // A recorder file already has its model from `ShowFile`; an oscilloscope file gets one
        // built here, and its keepers are bound to it before the cursor values are written.
        if (RecorderLayout == nullptr && services_.initialiser != nullptr) {
            std::shared_ptr<TVark_v2> model = services_.initialiser->CreateOscilloscopeModel();
            if (auto* logic = LogicAs<TKontrolerVark_v2>(model->GetControllerLogic())) {
                logic->ForceOfflineVariant();
            }
            FileVark = std::move(model);
            for (TOpiekunWykresu* keeper : Keepers) {
                keeper->BindFile(FileVark);
            }
        }
        // The recording's model holds the sample under the cursor before any window binds to
        // it: nothing is shown that the recording does not hold there.
        ShowCursorValues();
        SearchFollowsFile();
        OnFileShown.Fire(nullptr);
        // The program binds this view to a recorder file's model now: from then on the keepers
        // read the recorded controller's parameters by its own generation.
        if (binder_.shown) {
            binder_.shown();
        }
        if (waiting->adaptationData) {
            OnAdaptationDataShown.Fire(nullptr);
        }
        if (RecorderLayout != nullptr) {
            OnRecorderFileShown.Fire(nullptr);
        }
    } catch (const std::exception& e) {
        ReportFailure("1550_2", e.what());
    }
}

void TOscyloskopCore::CloseFile() {
    if (!FileMode) {
        return;
    }
    // Completes a waiting show first, so listeners hear that the recording was shown before they
    // hear that it closed.
    FinishShowing();
    // Cleared before the listeners are told, so one that calls `CloseFile` again returns at once.
    FileMode = false;
    ReturnToLive();
}

// Leaves `LiveRecording` untouched, while the chart starts empty. The maps and the file model are
// gone before `OnFileClosed` and the binder run, so windows rebinding there no longer find the
// recording.
void TOscyloskopCore::ReturnToLive() {
    Running = true;
    View.cursorActive = false;
    View.title.clear();
    View.fileControls = false;
    View.scrollVisible = false;
    if (RecorderLayout != nullptr) {
        // Null before `ResetView`, so that a window move it may cause makes `LoadRecorderWindow`
        // return instead of reading a closed file.
        RecorderLayout = nullptr;
        recorderChannels_.reset();
        RecorderReader->Close();
        recorderWindowValid_ = false;
    }
    ResetView();
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->UnbindFile();
    }
    OnCursorValues.Fire(nullptr);
    FileVark.reset();
    shownMaps_.reset();
    ShownFileName.clear();
    ClearAllSeries();
    ViewChanged();
    OnFileClosed.Fire(nullptr);
    if (binder_.left) {
        binder_.left();
    }
}

int TOscyloskopCore::GetSampleCount() const {
    // A recorder file's series hold just the records in view, so its length comes from the layout;
    // otherwise the time base has one point per sample.
    if (RecorderLayout != nullptr) {
        return static_cast<int>(RecorderLayout->GetRecordCount());
    }
    return static_cast<int>(series_[osckeeper::kFakeLine].Count());
}

// Moves no cursor and fires no event, so a search can step through samples quietly;
// `ShowCursorValues` puts the cursor's sample back afterwards. For a recorder file a negative
// index reads record 0.
void TOscyloskopCore::LoadSample(int index) {
    FinishShowing();
    if (!FileMode || !FileVark) {
        return;
    }
    if (RecorderLayout != nullptr) {
        (void)RecorderLayout->ReadRecord(static_cast<std::uint32_t>(std::max(0, index)));
        FileVark->Process();
        return;
    }
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->WriteValueAt(index);
    }
}

TRecorderChannels* TOscyloskopCore::RecorderChannels() {
    FinishShowing();
    if (!FileMode || RecorderLayout == nullptr) {
        return nullptr;
    }
    // The channels refer to the layout they were made from, which is why each place that drops
    // `RecorderLayout` resets them too.
    if (!recorderChannels_) {
        recorderChannels_ = std::make_unique<TRecorderChannels>(*RecorderLayout);
    }
    return recorderChannels_.get();
}

void TOscyloskopCore::ButtonPlayClick() {
    if (FileMode) {
        // The live recording made before the recording was opened is still unsaved.
        CloseFile();
        CloseSearch();
        return;
    }
    LiveRecording.ResetBuffer();
    // Set before `UndoZoom`, which asks through a hook whether live drawing runs and then returns
    // to the default view.
    Running = true;
    UndoZoom();
    ClearAllSeries();
}

// `fileName` goes in as the last folder and comes out as the choice; it counts only when the
// result is true. A cancelled dialog leaves the remembered folder unchanged.
bool TOscyloskopCore::ChooseFile(bool save, std::string& fileName) {
    if (chooser_ == nullptr) {
        return false;
    }
    fileName = folder_;
    const std::string filter = Translate("1550");
    const bool chosen = save ? chooser_->ChooseFileToSave(Translate("1520_H"), filter, "osc", fileName)
                             : chooser_->ChooseFileToOpen(Translate("1525_H"), filter, fileName);
    if (chosen) {
        folder_ = std::filesystem::path(fileName).parent_path().string();
        // "/data/run1.osc" leaves "/data/" for the next dialog. A bare file name has no parent,
        // and a separator added to that empty text would point at the root.
        if (!folder_.empty()) {
            folder_ += std::filesystem::path::preferred_separator;
        }
    }
    return chosen;
}

void TOscyloskopCore::ButtonEjectClick() {
    std::string fileName;
    if (ChooseFile(false, fileName)) {
        (void)OpenFile(fileName);
    }
}

void TOscyloskopCore::ButtonRecClick() {
    // An oscilloscope file on show has nothing to save here: the live recording is not on the
    // chart, and only recorder files are copied.
    if (FileMode && RecorderLayout == nullptr) {
        return;
    }
    std::string fileName;
    if (!ChooseFile(true, fileName)) {
        return;
    }
    if (FileMode) {
        SaveRecorderCopy(fileName);
        return;
    }
    SaveMapsInto(LiveRecording);
    TCzytnikPlikuOscyloskopu reader;
    // A failed save keeps the chart with the recording: the user may try another place.
    if (reader.Save(fileName, LiveRecording)) {
        ClearAllSeries();
    }
}

// Refuses to copy a file onto itself before anything is written. `why` starts as the target's name
// and becomes the exception's text if one is thrown.
void TOscyloskopCore::SaveRecorderCopy(const std::string& fileName) {
    const std::string& source = RecorderLayout->FileName;
    if (SameFile(source, fileName)) {
        ReportFailure("804", fileName);
        return;
    }
    bool saved = false;
    std::string why = fileName;
    try {
        saved = RecorderLayout->SaveCopyToFile(fileName);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!saved) {
        ReportFailure("804", why);
        return;
    }
    // The copy takes over the source's modification time. A failure here is ignored, as the copy
    // itself is already complete.
    std::error_code error;
    const auto date = std::filesystem::last_write_time(source, error);
    if (!error) {
        std::filesystem::last_write_time(fileName, date, error);
    }
}

// The values under the cursor of a shown recording.

void TOscyloskopCore::ShowValuesAt(double x) {
    FinishShowing();
    if (!FileMode || !FileVark) {
        return;
    }
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->WriteValueAt(x);
    }
    // Runs after all keepers have written, and before the event, so listeners read values worked
    // out from one complete sample.
    FileVark->Process();
    OnCursorValues.Fire(nullptr);
}

void TOscyloskopCore::ShowCursorValues() {
    FinishShowing();
    if (!FileMode || !FileVark) {
        return;
    }
    if (RecorderLayout != nullptr) {
        // A record decodes every live value of the recorded controller, not only those the
        // keepers write.
        const auto record = std::lround(View.cursorX);
        // The cursor may stand between or beyond samples: 12.4 reads record 12, and 12.5 reads 13.
        // Outside the recording no record is read, though the keepers still get the position
        // below.
        if (record >= 0 && record < GetSampleCount()) {
            (void)RecorderLayout->ReadRecord(static_cast<std::uint32_t>(record));
        }
    }
    CursorX = View.cursorX;
    ShowValuesAt(CursorX);
}

// Brings the series in line with the scroll position while decoding as few records as it can.
// Without a recorder file it returns at once, so the navigation may call it for any move.
void TOscyloskopCore::LoadRecorderWindow() {
    if (RecorderLayout == nullptr) {
        return;
    }
    std::error_code error;
    // If the file has gone, or cannot be looked up, the view returns to live data.
    if (!std::filesystem::exists(RecorderLayout->FileName, error)) {
        CloseFile();
        return;
    }
    const int from = View.scrollPosition;
    const int to = from + Width();
    const int held = static_cast<int>(series_[osckeeper::kFakeLine].Count());
    // Overlap of the wanted window with the records held, ends exclusive. With 100..299 held and a
    // width of 200, a move to 150 keeps 150..299 and reads 300..349; a move to 50 keeps 100..249
    // and reads 50..99; a move to 400 gives 400 against 300, no overlap.
    const int keptFrom = std::max(from, recorderFrom_);
    const int keptTo = std::min(to, recorderFrom_ + held);
    try {
        // The flag matters beyond the overlap test: just after `ShowFile` the time base is filled
        // for the whole recording, so its count says nothing about records read.
        if (!recorderWindowValid_ || keptFrom >= keptTo) {
            for (TOscSeriesData& series : series_) {
                series.Clear();
            }
            recorderWindowValid_ = true;
            recorderFrom_ = from;
            (void)AppendRecords(from, to - from);
        } else if (keptFrom != from || keptTo != to || held != to - from) {
            // The records still in view stay; those before and after them are read.
            std::array<TOscSeriesData, osckeeper::kCount> kept;
            // Series grow at their end only, so the kept points are set aside and the series
            // emptied; earlier records can then go in front of them.
            for (std::size_t k = 0; k < series_.size(); ++k) {
                series_[k].Keep(static_cast<std::size_t>(keptFrom - recorderFrom_),
                                static_cast<std::size_t>(keptTo - keptFrom));
                kept[k].Append(series_[k]);
                series_[k].Clear();
            }
            recorderFrom_ = from;
            const bool before = AppendRecords(from, keptFrom - from);
            for (std::size_t k = 0; k < series_.size(); ++k) {
                series_[k].Append(kept[k]);
            }
            if (before) {
                (void)AppendRecords(keptTo, to - keptTo);
            }
        }
    } catch (const std::exception&) {
        // Reading failed midway, so the points no longer match `recorderFrom_`. Closing the file
        // clears and redraws the chart, hence the return before `SeriesChanged`.
        recorderWindowValid_ = false;
        CloseFile();
        return;
    }
    SeriesChanged();
}

// Each record is decoded into the file model, from which the keepers then take their points at x
// equal to the record number. A count of 0 reads nothing and succeeds.
bool TOscyloskopCore::AppendRecords(int from, int count) {
    for (int record = from; record < from + count; ++record) {
        if (!RecorderLayout->ReadRecord(static_cast<std::uint32_t>(record))) {
            return false;
        }
        AppendKeeperSamples(record);
    }
    return true;
}

bool IsShownRecording(const TOscilloscopeSource& source, const TAVirtualVark* model) {
    // An empty source is tested first, since calling an empty `std::function` throws. The answer
    // is held in a shared pointer, which keeps the oscilloscope alive for the question below.
    const std::shared_ptr<TOscyloskopCore> oscilloscope = source ? source() : nullptr;
    return oscilloscope != nullptr && oscilloscope->IsShownRecording(model);
}
