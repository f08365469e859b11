// The search of a shown recording as it runs: with its conditions compiled into arrays it
// finds what a search that loads every sample into the recording's model and tests the
// conditions there finds, for every signal, operator and mode, in an oscilloscope file and
// in a recorder file; and it goes a piece at a time, stopping where it is asked to.

#include "LiveOscRig.h"
#include "OscSearch.h"
#include "RecordingRig.h"
#include "TInicjalizatorWersji.h"
#include "TModelFactoryTable.h"
#include "TOpiekunWykresu.h"
#include "TOscyloskopCore.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using oscsearch::TCondition;
using oscsearch::TRun;
using osctest::Bytes;
using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v14;

constexpr int kOscSamples = 120;
constexpr int kRecorderSamples = 40;

// Every channel of the version-14 record.
constexpr std::vector<double> T::*kValueChannels[] = {
    &T::PracaNaGazie, &T::RPM,       &T::CisnGazu,   &T::CisnMAP,     &T::Lambda1,      &T::Zasilanie,
    &T::CzasBenz1,    &T::CzasBenz2, &T::CzasBenz3,  &T::CzasBenz4,   &T::CzasBenz5,    &T::CzasBenz6,
    &T::CzasBenz7,    &T::CzasBenz8, &T::CzasGaz1,   &T::CzasGaz2,    &T::CzasGaz3,     &T::CzasGaz4,
    &T::CzasGaz5,     &T::CzasGaz6,  &T::CzasGaz7,   &T::CzasGaz8,    &T::TempGazu,     &T::TempReduktora,
    &T::Lambda2,      &T::PodgrzewanieWlaczone,      &T::Obciazenie,  &T::OBD_IloscBledow,
    &T::OBD_STFT_B1,  &T::OBD_LTFT_B1, &T::OBD_Obroty, &T::STFT_B1,   &T::LTFT_B1,      &T::OBD_STFT_B2,
    &T::OBD_LTFT_B2,  &T::STFT_B2,   &T::LTFT_B2,    &T::OBD_PetlaZamknieta,          &T::OBD_KorekcjaWypadkowa_B1,
    &T::OBD_KorekcjaWypadkowa_B2,    &T::UVO2_STFT,  &T::UVO2_Odchylka,
};
constexpr std::vector<std::uint8_t> T::*kByteChannels[] = {
    &T::OBD_Aktywnosc,          &T::Par_Mapa_Adaptacja3dWlaczona,  &T::OproznianieWlaczone,
    &T::UVO2_WymuszonaPracaNaBenzynie, &T::UVO2_OdchylkaPoprawna, &T::UVO2_wTrybieOpenLoop,
    &T::UVO2_OczekiwanieNaRozgrzanieSilnika,
};

class SearchRun : public osctest::RecordingRig {
protected:
    void SetUp() override {
        RecordingRig::SetUp();
        InstallLogicCreators();
        view.SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
        ASSERT_TRUE(view.Bind(liveosc::OfflineModel()));
    }

    /// A version-14 file whose every channel moves from sample to sample over the whole
    /// range of its field, past the limits of its parameter and, for the gated signals,
    /// in and out of their gates.
    std::string VariedOscFile() {
        T layout;
        layout.BeginRecording();
        for (int i = 0; i < kOscSamples; ++i) {
            for (std::size_t c = 0; c < std::size(kValueChannels); ++c) {
                const int value = (i * 37 + static_cast<int>(c) * 11) % 251 - 20;
                (layout.*kValueChannels[c]).push_back(value * (c % 3 == 0 ? 41.0 : 0.5));
            }
            for (std::size_t c = 0; c < std::size(kByteChannels); ++c) {
                (layout.*kByteChannels[c]).push_back(static_cast<std::uint8_t>((i * (c + 1) / 3) % 3));
            }
            layout.AppendSample();
        }
        const std::string path = Path("varied.osc");
        EXPECT_TRUE(layout.SaveToFile(path));
        return path;
    }

    /// A generation-2 recorder file of the fixture's first record, its live bytes varied.
    std::string VariedRecorderFile() {
        constexpr std::size_t kHeader = 41;
        constexpr std::size_t kRecord = 73;
        const Bytes all = osctest::ReadFile(osctest::Fixture("recorder_gen2.rej"));
        Bytes bytes(all.begin(), all.begin() + kHeader);
        for (int i = 0; i < kRecorderSamples; ++i) {
            const std::size_t at = bytes.size();
            bytes.insert(bytes.end(), all.begin() + kHeader, all.begin() + kHeader + kRecord);
            for (std::size_t b = 4; b < kRecord; ++b) {
                bytes[at + b] = static_cast<std::uint8_t>((i * 29 + static_cast<int>(b) * 7) % 256);
            }
        }
        const std::string path = Path("varied.rej");
        osctest::WriteFile(path, bytes);
        return path;
    }

    /// Every keeper's value at every sample, each sample loaded into the recording's model.
    [[nodiscard]] std::vector<std::vector<double>> ValuesThroughTheModel() {
        std::vector<std::vector<double>> values(view.Keepers.size());
        for (int i = 0; i < view.GetSampleCount(); ++i) {
            view.LoadSample(i);
            for (std::size_t k = 0; k < view.Keepers.size(); ++k) {
                values[k].push_back(view.Keepers[k]->GetRawValue());
            }
        }
        return values;
    }

    /// Each searchable signal with each operator against values it takes and one beyond
    /// them, alone and with the next signal in either mode: the search finds the stretches
    /// of the values loaded sample by sample. Returns how many signals it read through the
    /// model.
    /// Briefly (one value and one beyond, alone) for a recorder file, whose every sample the
    /// model decodes.
    int ExpectTheSameStretches(int samples, bool brief) {
        const std::vector<std::vector<double>> values = ValuesThroughTheModel();
        const int count = view.GetSampleCount();
        EXPECT_EQ(count, samples);
        int throughModel = 0;
        for (std::size_t k = 0; k < view.Keepers.size(); ++k) {
            TOpiekunWykresu* keeper = view.Keepers[k];
            if (!keeper->Searchable) {
                continue;
            }
            const std::size_t next = (k + 1) % view.Keepers.size();
            for (const char* op : {">", "=", "<"}) {
                for (const double limit : {values[k][5], values[k][count / 2], -100000.0}) {
                    if (brief && limit == values[k][5]) {
                        continue;
                    }
                    for (const bool two : {false, true}) {
                        if (brief && two) {
                            continue;
                        }
                        for (const bool andMode : {true, false}) {
                            std::vector<TCondition> conditions{{true, op, limit, keeper}};
                            if (two) {
                                conditions.push_back({true, "<", values[next][7], view.Keepers[next]});
                            }
                            int sample = 0;
                            const std::vector<TRun> expected = oscsearch::FindRuns(
                                count, [&sample](int i) { sample = i; },
                                [&] {
                                    bool met = andMode;
                                    for (std::size_t c = 0; c < conditions.size(); ++c) {
                                        const double v = values[c == 0 ? k : next][static_cast<std::size_t>(sample)];
                                        const bool holds = oscsearch::Holds(true, conditions[c].op, v, conditions[c].limit);
                                        met = andMode ? met && holds : met || holds;
                                    }
                                    return met;
                                });
                            oscsearch::TSearch search(view, andMode, conditions, 7);
                            EXPECT_TRUE(search.Run({}));
                            EXPECT_EQ(search.Runs(), expected)
                                << "keeper " << k << " " << op << " " << limit << (two ? " and the next" : "")
                                << (andMode ? " all" : " any");
                            if (!two && andMode && op[0] == '>' && limit == -100000.0) {
                                throughModel += search.ThroughModel();
                            }
                        }
                    }
                }
            }
        }
        return throughModel;
    }

    TInicjalizatorWersji initialiser;
    TOscyloskopCore view;
};

TEST_F(SearchRun, AnOscilloscopeFileIsSearchedInItsChannelsWithTheOutcomeOfItsModel) {
    ASSERT_TRUE(view.OpenFile(VariedOscFile()));
    const int throughModel = ExpectTheSameStretches(kOscSamples, false);
    // The on/off signals are kept by a parameter that refuses anything but 0 and 1; the
    // others are read from their channels.
    EXPECT_LE(throughModel, 8);
    oscsearch::TSearch speed(view, true, {{true, ">", 1000.0, view.Keepers[7]}});
    EXPECT_EQ(speed.ThroughModel(), 0) << "engine speed comes from its channel";
}

TEST_F(SearchRun, ARecorderFileIsSearchedThroughItsModel) {
    ASSERT_TRUE(view.OpenFile(VariedRecorderFile()));
    ASSERT_TRUE(view.IsRecorderFile());
    const int searchable = static_cast<int>(
        std::count_if(view.Keepers.begin(), view.Keepers.end(), [](const auto* keeper) { return keeper->Searchable; }));
    EXPECT_EQ(ExpectTheSameStretches(kRecorderSamples, true), searchable) << "only the model decodes a record";
}

TEST_F(SearchRun, ItGoesAChunkAtATimeWhileItIsLetAndFindsTheSameOnceDone) {
    ASSERT_TRUE(view.OpenFile(VariedOscFile()));
    const std::vector<TCondition> conditions{{true, ">", 100.0, view.Keepers[7]}};
    oscsearch::TSearch whole(view, true, conditions);
    ASSERT_TRUE(whole.Run({}));

    oscsearch::TSearch sliced(view, true, conditions, 10);
    int asked = 0;
    EXPECT_FALSE(sliced.Run([&asked] { return ++asked < 3; }));
    EXPECT_EQ(sliced.Done(), 30) << "three chunks of ten, then it stops";
    while (!sliced.Run([] { return false; })) {
    }
    EXPECT_TRUE(sliced.IsDone());
    EXPECT_EQ(sliced.Runs(), whole.Runs());
    EXPECT_FALSE(whole.Runs().empty());
}

} // namespace
