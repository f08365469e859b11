// The search of a shown recording as it runs: with its conditions compiled into arrays it
// finds what a search that loads every sample into the recording's model and tests the
// conditions there finds, for every signal (the on/off ones too), operator and mode, in an
// oscilloscope file and in recorder files of three controller generations, reading none of
// them through the model; and it goes a piece at a time, stopping where it is asked to.

#include "LiveOscRig.h"
#include "OscKeeperTable.h"
#include "OscSearch.h"
#include "RecordingRig.h"
#include "TInicjalizatorWersji.h"
#include "TModelFactoryTable.h"
#include "TOpiekunWykresu.h"
#include "TOscyloskopCore.h"
#include "TRecorderChannels.h"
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
                // Now and then 0, 1 or 2, the values an on/off signal takes or refuses.
                (layout.*kValueChannels[c])
                    .push_back(i % 5 == 2 ? (i / 5 + static_cast<int>(c)) % 3
                                          : value * (c % 3 == 0 ? 41.0 : 0.5));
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

    /// A recorder file of the fixture's first record, its live bytes varied; with a protocol
    /// version, of a controller of that generation.
    std::string VariedRecorderFile(const std::string& fixture, int protocol = 0) {
        constexpr std::size_t kHeader = 41;
        constexpr std::size_t kProtocolByte = 29;
        Bytes all = osctest::ReadFile(osctest::Fixture(fixture));
        if (protocol > 0) {
            all.at(kProtocolByte) = static_cast<std::uint8_t>(protocol);
        }
        // The record size, big-endian in the first record's bytes 1 and 2.
        const std::size_t record = all.at(kHeader + 1) * 256U + all.at(kHeader + 2);
        Bytes bytes(all.begin(), all.begin() + kHeader);
        for (int i = 0; i < kRecorderSamples; ++i) {
            const std::size_t at = bytes.size();
            bytes.insert(bytes.end(), all.begin() + kHeader,
                         all.begin() + static_cast<std::ptrdiff_t>(kHeader + record));
            for (std::size_t b = 4; b < record; ++b) {
                bytes[at + b] = static_cast<std::uint8_t>((i * 29 + static_cast<int>(b) * 7) % 256);
            }
        }
        const std::string path = Path("varied_" + std::to_string(protocol) + fixture);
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
    int ExpectTheSameStretches(int samples) {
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
                    for (const bool two : {false, true}) {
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
    // The on/off signals too: their parameters refuse anything but the values they take and
    // keep the value they had, which the search follows along its arrays.
    EXPECT_EQ(ExpectTheSameStretches(kOscSamples), 0) << "every signal comes from its channel";
}

TEST_F(SearchRun, ARecorderFileIsSearchedInArraysItsRecordsWereDecodedInto) {
    // From generation 7 on the UVO II deviation is worked out from the maps that the records
    // shown so far have brought: that signal alone is read through the model.
    struct TFile {
        const char* fixture;
        int protocol;
        int throughModel;
    };
    for (const TFile& file : {TFile{"recorder_gen2.rej", 0, 0}, TFile{"recorder_gen4.rej", 0, 0},
                              TFile{"recorder_gen7.rej", 0, 1}, TFile{"recorder_gen7.rej", 8, 1},
                              TFile{"recorder_gen7.rej", 10, 1}}) {
        SCOPED_TRACE(std::string(file.fixture) + " as protocol " + std::to_string(file.protocol));
        ASSERT_TRUE(view.OpenFile(VariedRecorderFile(file.fixture, file.protocol)));
        ASSERT_TRUE(view.IsRecorderFile());
        EXPECT_EQ(ExpectTheSameStretches(kRecorderSamples), file.throughModel);
    }
}

TEST_F(SearchRun, ARecorderFileKeepsTheArraysOfTheSignalsLastSearchedOnly) {
    ASSERT_TRUE(view.OpenFile(VariedRecorderFile("recorder_gen7.rej")));
    TOpiekunWykresu* speed = view.Keepers[osckeeper::kRPM];
    TOpiekunWykresu* pressure = view.Keepers[osckeeper::kCisnGazu];
    oscsearch::TSearch first(view, true, {{true, ">", 1000.0, speed}, {true, ">", 0.5, pressure}});
    ASSERT_TRUE(first.Run({}));
    TRecorderChannels* channels = view.RecorderChannels();
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->Decoded(), kRecorderSamples);
    const double* speeds = channels->Values(speed->ParameterNumber);
    ASSERT_NE(speeds, nullptr);

    oscsearch::TSearch again(view, false, {{true, "<", 2000.0, speed}});
    ASSERT_TRUE(again.Run({}));
    EXPECT_EQ(channels->Values(speed->ParameterNumber), speeds) << "decoded once";
    EXPECT_EQ(channels->Values(pressure->ParameterNumber), nullptr) << "let go once no search uses it";

    view.CloseFile();
    EXPECT_EQ(view.RecorderChannels(), nullptr);
}

TEST_F(SearchRun, ItGoesAChunkAtATimeWhileItIsLetAndFindsTheSameOnceDone) {
    for (const bool recorder : {false, true}) {
        SCOPED_TRACE(recorder ? "recorder file" : "oscilloscope file");
        ASSERT_TRUE(view.OpenFile(recorder ? VariedRecorderFile("recorder_gen7.rej") : VariedOscFile()));
        const std::vector<TCondition> conditions{{true, ">", 100.0, view.Keepers[7]}};
        oscsearch::TSearch sliced(view, true, conditions, 10);
        int asked = 0;
        EXPECT_FALSE(sliced.Run([&asked] { return ++asked < 3; }));
        EXPECT_EQ(sliced.Done(), 30) << "three chunks of ten, then it stops";
        if (recorder) {
            EXPECT_EQ(view.RecorderChannels()->Decoded(), 30) << "records decoded as far as searched";
        }
        while (!sliced.Run([] { return false; })) {
        }
        EXPECT_TRUE(sliced.IsDone());

        oscsearch::TSearch whole(view, true, conditions);
        ASSERT_TRUE(whole.Run({}));
        EXPECT_EQ(sliced.Runs(), whole.Runs());
        EXPECT_FALSE(whole.Runs().empty());
    }
}

} // namespace
