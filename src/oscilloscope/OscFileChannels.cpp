/*
 * Moves the channels of a recording that has been read into the chart keepers that draw them.
 * FillFromRecording finds the layout's version by dynamic_cast, oldest class first, and each class
 * that matches adds its channels through a TFiller. TFiller pairs a keeper index with a channel
 * and either hands the samples over as they are or, for a gated channel, cuts them to the gate's
 * length and passes the gate along. Handing over empties the layout's channel, so lengths are
 * taken before filling starts, and a byte channel used as a gate goes to its own keeper only after
 * the channels it gates.
 */
#include "OscFileChannels.h"

#include "OscKeeperTable.h"
#include "TOpiekunWykresuOBD.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"
#include "TStrukturaPlikuOscyloskopu_v1_15.h"

#include <algorithm>

namespace {

using namespace osckeeper;

// Holds only references, so the layout and the keeper list must outlive it. Keeper indexes are
// used unchecked: the list must reach the highest index that the recording's version fills.
class TFiller {
public:
    TFiller(TStrukturaPlikuOscyloskopu& layout, const std::vector<TOpiekunWykresu*>& keepers)
        : layout_(layout), keepers_(keepers) {}

    // The recording's channels of values are handed over to the series, not copied: a long
    // recording's channels are tens of megabytes, and the layout is done with them. A channel
    // kept as the file stores it is handed over so.
    void Plain(int keeper, std::vector<double>& values) {
        // Asked first, because a channel kept as a stored column has its samples there and not in
        // `values`.
        if (TOscStoredColumn stored; layout_.TakeStoredColumn(values, stored)) {
            keepers_[static_cast<std::size_t>(keeper)]->FillFromStored(std::move(stored));
            return;
        }
        keepers_[static_cast<std::size_t>(keeper)]->FillFromDoubles(std::move(values));
        // A moved-from vector is only promised to be valid, not empty; clearing makes the
        // channel's state certain.
        values.clear();
    }
    // So is a byte channel, once no channel still to be filled is gated by it.
    void Plain(int keeper, std::vector<std::uint8_t>& values) {
        keepers_[static_cast<std::size_t>(keeper)]->FillFromBytes(std::move(values));
        values.clear();
    }
    // The gate is only read here, and it must still hold its samples: a gate already handed over
    // has size 0, and the cut below would then drop every sample of this channel.
    void Gated(int keeper, std::vector<double>& values, const std::vector<std::uint8_t>& gate) {
        // A cut last record can leave the gate one sample short: draw what it covers.
        if (TOscStoredColumn stored; layout_.TakeStoredColumn(values, stored)) {
            // With 1000 two-byte samples and a gate of 999, Truncate keeps min(2000, 999 * 2) =
            // 1998 bytes. A column shorter than the gate keeps its length.
            stored.Truncate(gate.size());
            Gate(keeper)->FillFromStoredWithActivity(std::move(stored), gate);
            return;
        }
        std::vector<double> covered = std::move(values);
        values.clear();
        // The min lets the resize only shorten; without it a gate longer than the channel would
        // pad the channel with zeros that were never recorded.
        covered.resize(std::min(covered.size(), gate.size()));
        Gate(keeper)->FillFromDoublesWithActivity(std::move(covered), gate);
    }
    void Gated(int keeper, std::vector<std::uint8_t>& values, const std::vector<std::uint8_t>& gate) {
        // Never a gate itself: handed over as the values are.
        std::vector<std::uint8_t> covered = std::move(values);
        values.clear();
        covered.resize(std::min(covered.size(), gate.size()));
        Gate(keeper)->FillFromBytesWithActivity(std::move(covered), gate);
    }

private:
    // Gives null when the keeper at this index is not a TOpiekunWykresuOBD. The callers use the
    // result directly, so every index passed to Gated must belong to such a keeper.
    [[nodiscard]] TOpiekunWykresuOBD* Gate(int keeper) const {
        return dynamic_cast<TOpiekunWykresuOBD*>(keepers_[static_cast<std::size_t>(keeper)]);
    }

    TStrukturaPlikuOscyloskopu& layout_;
    const std::vector<TOpiekunWykresu*>& keepers_;
};

/// The channels both generations have, each from its first version on.
template <class TLayout> void FillCommon(TFiller& fill, TLayout& l) {
    // The template binds to either generation's layout by member name, and overload resolution
    // picks the Plain for doubles or for bytes from each member's type.
    fill.Plain(kPracaNaGazie, l.PracaNaGazie);
    fill.Plain(kRPM, l.RPM);
    fill.Plain(kCisnGazu, l.CisnGazu);
    fill.Plain(kCisnMAP, l.CisnMAP);
    fill.Plain(kLambda1, l.Lambda1);
    fill.Plain(kZasilanie, l.Zasilanie);
    fill.Plain(kCzasBenz1, l.CzasBenz1);
    fill.Plain(kCzasGaz1, l.CzasGaz1);
    fill.Plain(kTempGazu, l.TempGazu);
    fill.Plain(kTempReduktora, l.TempReduktora);
}

void FillSecondGeneration(TFiller& fill, TStrukturaPlikuOscyloskopu_VarkOscV2_v2& l) {
    FillCommon(fill, l);
    std::vector<double>* petrol[] = {&l.CzasBenz2, &l.CzasBenz3, &l.CzasBenz4, &l.CzasBenz5,
                                     &l.CzasBenz6, &l.CzasBenz7, &l.CzasBenz8};
    std::vector<double>* gas[] = {&l.CzasGaz2, &l.CzasGaz3, &l.CzasGaz4, &l.CzasGaz5,
                                  &l.CzasGaz6, &l.CzasGaz7, &l.CzasGaz8};
    // Needs the seven keeper indexes after kCzasBenz1, and those after kCzasGaz1, to be
    // consecutive and in channel order: k = 0 pairs kCzasBenz1 + 1 with CzasBenz2, k = 6 pairs
    // kCzasBenz1 + 7 with CzasBenz8.
    for (int k = 0; k < 7; ++k) {
        fill.Plain(kCzasBenz1 + 1 + k, *petrol[k]);
        fill.Plain(kCzasGaz1 + 1 + k, *gas[k]);
    }
    fill.Plain(kLambda2, l.Lambda2);
    fill.Plain(kPodgrzewanieWlaczone, l.PodgrzewanieWlaczone);
}

/// The six OBD channels of version 5: plain in a version-5 file, gated from version 6 on.
void FillObd(TFiller& fill, TStrukturaPlikuOscyloskopu_VarkOscV2_v5& l,
             const std::vector<std::uint8_t>* gate) {
    // One table serves both cases, so a keeper index stays paired with the same channel whether or
    // not there is a gate.
    const std::pair<int, std::vector<double>*> channels[] = {{kOBD_IloscBledow, &l.OBD_IloscBledow},
                                                             {kOBD_STFT_B1, &l.OBD_STFT_B1},
                                                             {kOBD_LTFT_B1, &l.OBD_LTFT_B1},
                                                             {kOBD_Obroty, &l.OBD_Obroty},
                                                             {kSTFT_B1, &l.STFT_B1},
                                                             {kLTFT_B1, &l.LTFT_B1}};
    for (const auto& [keeper, values] : channels) {
        if (gate != nullptr) {
            fill.Gated(keeper, *values, *gate);
        } else {
            fill.Plain(keeper, *values);
        }
    }
}

} // namespace

TOscFileFill FillFromRecording(TStrukturaPlikuOscyloskopu& layout,
                               const std::vector<TOpiekunWykresu*>& keepers) {
    TOscFileFill result;
    TFiller fill(layout, keepers);
    if (auto* v10 = dynamic_cast<TStrukturaPlikuOscyloskopu_v1_10*>(&layout)) {
        // Taken before FillCommon, which hands this very channel over.
        result.samples = static_cast<int>(layout.ChannelLength(v10->PracaNaGazie));
        FillCommon(fill, *v10);
        if (auto* v11 = dynamic_cast<TStrukturaPlikuOscyloskopu_v1_11*>(&layout)) {
            fill.Plain(kLambda2, v11->Lambda2);
        }
        if (auto* v15 = dynamic_cast<TStrukturaPlikuOscyloskopu_v1_15*>(&layout)) {
            fill.Plain(kPodgrzewanieWlaczone, v15->PodgrzewanieWlaczone);
        }
        return result;
    }
    auto* v2 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v2*>(&layout);
    // A layout of neither generation fills nothing and returns the result as it was default-built.
    if (v2 == nullptr) {
        return result;
    }
    result.samples = static_cast<int>(layout.ChannelLength(v2->PracaNaGazie));
    FillSecondGeneration(fill, *v2);
    if (auto* v4 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v4*>(&layout)) {
        fill.Plain(kObciazenie, v4->Obciazenie);
    }
    auto* v5 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v5*>(&layout);
    if (v5 == nullptr) {
        return result;
    }
    auto* v6 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v6*>(&layout);
    // A version-5 layout has no activity channel to gate by, so its OBD channels are drawn whole
    // and adaptationData is set without a flag to consult.
    if (v6 == nullptr) {
        FillObd(fill, *v5, nullptr);
        result.adaptationData = true;
        return result;
    }
    // Not const, unlike the gate of version 9 below, because this channel is itself moved to a
    // keeper once its last gated channel is filled.
    std::vector<std::uint8_t>& obd = v6->OBD_Aktywnosc;
    FillObd(fill, *v5, &obd);
    result.adaptationData = v6->IsActivityFlagSeen();
    fill.Gated(kOBD_STFT_B2, v6->OBD_STFT_B2, obd);
    fill.Gated(kOBD_LTFT_B2, v6->OBD_LTFT_B2, obd);
    fill.Gated(kSTFT_B2, v6->STFT_B2, obd);
    fill.Gated(kLTFT_B2, v6->LTFT_B2, obd);
    // Versions 7 and 8 are tested inside the span where `obd` is still full; a further channel
    // gated by it has to be filled before the Plain call that hands it over.
    if (auto* v7 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v7*>(&layout)) {
        fill.Gated(kOBD_PetlaZamknieta, v7->OBD_PetlaZamknieta, obd);
    }
    if (auto* v8 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v8*>(&layout)) {
        fill.Gated(kOBD_KorekcjaWypadkowa_B1, v8->OBD_KorekcjaWypadkowa_B1, obd);
        fill.Gated(kOBD_KorekcjaWypadkowa_B2, v8->OBD_KorekcjaWypadkowa_B2, obd);
    }
    // Drawn itself once every channel it gates is filled.
    fill.Plain(kOBD_Aktywnosc, obd);
    auto* v9 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v9*>(&layout);
    if (v9 == nullptr) {
        return result;
    }
    // Serves only as a gate: no keeper is given this channel here, so it stays filled and the
    // order of the calls below is free.
    const std::vector<std::uint8_t>& map3d = v9->Par_Mapa_Adaptacja3dWlaczona;
    fill.Gated(kUVO2_STFT, v9->UVO2_STFT, map3d);
    fill.Plain(kOproznianieWlaczone, v9->OproznianieWlaczone);
    // Each cast is tested by itself, and a layout matches every class it derives from, so the
    // channels of successive versions add up.
    if (auto* v10 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v10*>(&layout)) {
        fill.Gated(kUVO2_Odchylka, v10->UVO2_Odchylka, map3d);
    }
    if (auto* v11 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v11*>(&layout)) {
        fill.Gated(kUVO2_WymuszonaPracaNaBenzynie, v11->UVO2_WymuszonaPracaNaBenzynie, map3d);
    }
    if (auto* v12 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v12*>(&layout)) {
        fill.Gated(kUVO2_OdchylkaPoprawna, v12->UVO2_OdchylkaPoprawna, map3d);
    }
    if (auto* v13 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v13*>(&layout)) {
        fill.Gated(kUVO2_wTrybieOpenLoop, v13->UVO2_wTrybieOpenLoop, map3d);
    }
    if (auto* v14 = dynamic_cast<TStrukturaPlikuOscyloskopu_VarkOscV2_v14*>(&layout)) {
        fill.Gated(kUVO2_OczekiwanieNaRozgrzanieSilnika, v14->UVO2_OczekiwanieNaRozgrzanieSilnika, map3d);
    }
    return result;
}
