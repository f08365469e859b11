#include "TOscyloskopCore.h"

#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TOpiekunWykresuUVO2.h"

#include <cmath>

namespace {

using TLayout = TStrukturaPlikuOscyloskopu_VarkOscV2_v14;
using TLayoutV2 = TStrukturaPlikuOscyloskopu_VarkOscV2_v2;

constexpr int kTimerPeriodMs = 100;
constexpr int kAdaptation3dOn = 1232;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;

/// The keeper position of each series other windows set one by one.
constexpr std::array<int, TOscyloskopCore::SeriesCount> kSingleSeries = {
    osckeeper::kCisnGazu, osckeeper::kCisnMAP,   osckeeper::kLambda1,  osckeeper::kLambda2,
    osckeeper::kZasilanie, osckeeper::kRPM,      osckeeper::kObciazenie, osckeeper::kTempGazu,
    osckeeper::kTempReduktora};

/// Where a recorded channel takes its value: the raw value of a keeper, as a double...
struct TDoubleChannel {
    std::vector<double> TLayout::*channel;
    int keeper;
};
/// ...or as a byte; a negative keeper stands for the view's parameter 1232.
struct TByteChannel {
    std::vector<std::uint8_t> TLayout::*channel;
    int keeper;
};

constexpr int kAdaptation3dChannel = -1;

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
    if (!(value > 0.0)) {
        return 0;
    }
    if (value >= 255.0) {
        return 255;
    }
    return static_cast<std::uint8_t>(value);
}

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

void StopTimer(TImprovedVCLTimer& timer) {
    timer.SetEnabled(false);
    timer.SetInterval(kTimerPeriodMs);
}

} // namespace

TOscyloskopCore::TOscyloskopCore() {
    StopTimer(TimerZwieksz);
    StopTimer(TimerZmniejsz);
    StopTimer(TimerAutoScroll);
    const std::span<const TOscKeeperRow> rows = OscKeeperTable();
    owned_.reserve(rows.size());
    Keepers.reserve(rows.size());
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
    Keepers[osckeeper::kFakeLine]->Searchable = false;
}

TOscyloskopCore::~TOscyloskopCore() = default;

bool TOscyloskopCore::Bind(std::shared_ptr<TAVirtualVark> model) {
    if (!model) {
        return false;
    }
    LiveRecording.BeginRecording();
    VirtualVark = std::move(model);
    const std::span<const TOscKeeperRow> rows = OscKeeperTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Keepers[i]->SetParameterNumber(rows[i].parameter);
        if (auto* gated = dynamic_cast<TOpiekunWykresuOBD*>(Keepers[i])) {
            gated->SetSecondParameterNumber(rows[i].gate);
        }
    }
    if (!VirtualVark->GetScalarParam(kAdaptation3dOn, Adaptation3dOnParam)) {
        Adaptation3dOnParam = nullptr;
    }
    TOscSeriesData* timeBase = &series_[osckeeper::kFakeLine];
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->TimeBaseSeries = timeBase;
        keeper->SetVirtualVark(VirtualVark);
    }
    series_[osckeeper::kOBD_KorekcjaWypadkowa_B1].SetActive(false);
    series_[osckeeper::kOBD_KorekcjaWypadkowa_B2].SetActive(false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (*rows[i].caption != '\0') {
            Keepers[i]->Caption = OscCaption(rows[i]);
        }
        if (!rows[i].searchable) {
            Keepers[i]->Searchable = false;
        }
    }
    LookChanged();
    return true;
}

void TOscyloskopCore::ApplyInjectionDefaults() {
    if (InjectionSeriesSet) {
        return;
    }
    const std::vector<bool> all(kInjectorSeries, true);
    SetWykresyCzasGaz(all, clGreen);
    SetWykresyCzasBenz(all, clBlue);
}

void TOscyloskopCore::AddSample() {
    if (!Running) {
        return;
    }
    if (series_[osckeeper::kFakeLine].Count() > kLiveWindow) {
        for (TOscSeriesData& series : series_) {
            series.ScrollLeft();
        }
    }
    AppendKeeperSamples(static_cast<int>(series_[osckeeper::kFakeLine].Count()));
    SeriesChanged();
    Record();
}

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

void TOscyloskopCore::AppendKeeperSamples(int index) {
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->AddSample(index);
    }
}

void TOscyloskopCore::ClearAllSeries() {
    for (TOpiekunWykresu* keeper : Keepers) {
        keeper->Series->Clear();
    }
    SeriesChanged();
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

TColor TOscyloskopCore::ColorWithLightness(TColor color, std::uint16_t lightness) {
    THlsColor hls = ColorToHls(color);
    hls.lightness = lightness;
    return HlsToColor(hls);
}
