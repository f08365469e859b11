#pragma once

#include "TColorHls.h"

#include <span>
#include <string>

/// The kind of keeper that drives a series.
enum class TKeeperKind { Plain, Obd, Uvo2 };

/// One of the oscilloscope's 49 signals: its keeper, the series it draws into, how the raw
/// value is placed on the 0..5 axis, which parameter it shows and which gates it, its name
/// for the search, and how its series looks before anyone chooses otherwise.
struct TOscKeeperRow {
    const char* keeper;
    const char* series;
    TKeeperKind kind;
    double scale;
    double offset;
    /// The parameter shown; 0 for none.
    int parameter;
    /// The gating parameter of the gated keepers; 0 for the others.
    int gate;
    /// The signal's name: "{key}" stands for the key's translation, the rest is literal.
    /// Empty: the keeper has no name.
    const char* caption;
    /// Offered by the search window.
    bool searchable;
    TColor color;
    bool active;
};

/// Positions in the keeper list that the view refers to by name.
namespace osckeeper {
inline constexpr int kCount = 49;
inline constexpr int kCisnGazu = 0;
inline constexpr int kCisnMAP = 1;
inline constexpr int kLambda1 = 2;
inline constexpr int kLambda2 = 3;
inline constexpr int kZasilanie = 4;
inline constexpr int kTempGazu = 5;
inline constexpr int kTempReduktora = 6;
inline constexpr int kRPM = 7;
inline constexpr int kObciazenie = 8;
inline constexpr int kFakeLine = 9;
inline constexpr int kPracaNaGazie = 10;
inline constexpr int kCzasBenz1 = 11;
inline constexpr int kCzasGaz1 = 19;
inline constexpr int kPodgrzewanieWlaczone = 27;
inline constexpr int kOproznianieWlaczone = 28;
inline constexpr int kOBD_IloscBledow = 29;
inline constexpr int kOBD_PetlaZamknieta = 30;
inline constexpr int kOBD_STFT_B1 = 31;
inline constexpr int kOBD_LTFT_B1 = 32;
inline constexpr int kOBD_KorekcjaWypadkowa_B1 = 33;
inline constexpr int kOBD_STFT_B2 = 34;
inline constexpr int kOBD_LTFT_B2 = 35;
inline constexpr int kOBD_KorekcjaWypadkowa_B2 = 36;
inline constexpr int kOBD_Obroty = 37;
inline constexpr int kOBD_Aktywnosc = 38;
inline constexpr int kSTFT_B1 = 39;
inline constexpr int kLTFT_B1 = 40;
inline constexpr int kSTFT_B2 = 41;
inline constexpr int kLTFT_B2 = 42;
inline constexpr int kUVO2_STFT = 43;
inline constexpr int kUVO2_Odchylka = 44;
inline constexpr int kUVO2_WymuszonaPracaNaBenzynie = 45;
inline constexpr int kUVO2_wTrybieOpenLoop = 46;
inline constexpr int kUVO2_OczekiwanieNaRozgrzanieSilnika = 47;
inline constexpr int kUVO2_OdchylkaPoprawna = 48;
} // namespace osckeeper

/// The 49 rows in the order of the view's keeper list, the order the search window counts.
[[nodiscard]] std::span<const TOscKeeperRow> OscKeeperTable();
/// The position of the keeper that draws the named series, or -1.
[[nodiscard]] int OscKeeperIndexOfSeries(const std::string& series);
/// The row's signal name in the current language (`Translate`), empty without one.
[[nodiscard]] std::string OscCaption(const TOscKeeperRow& row);
