/*
 * Describes the chart's signals in one constant table and answers lookups on it. A row's position
 * ties everything together: OscKeeperIndexOfSeries returns it, the osckeeper constants name it,
 * and it indexes the span from OscKeeperTable. The kind and the gate go together: Plain rows have
 * gate 0, Obd rows 680 and Uvo2 rows 1232. Nothing here changes at run time, so the functions may
 * be called in any order, and only OscCaption reaches outside the table, for translations.
 */
#include "OscKeeperTable.h"

#include "Translate.h"

#include <array>

namespace {

using K = TKeeperKind;

// Packs red into the lowest byte, green into the next and blue above it, so Rgb(255, 128, 64)
// gives 0x4080FF. The parts are not masked, so each must stay within 0..255: a green of 256 would
// come out as a blue of 1. It has to be constexpr because the constexpr table below calls it.
constexpr TColor Rgb(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}

// These literals follow the same byte order as Rgb and so read blue, green, red from the left:
// 0x000080 is a half-strength red and 0xFF0000 is blue. A web colour copied here unchanged would
// have its red and blue swapped.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
// Packs to 0x00E8E8, a little darker than the full yellow 0x00FFFF.
constexpr TColor kYellow = Rgb(232, 232, 0);

// Two-state signals (scale -5, offset 10) lie on the top edge when set and above the
// visible band when clear; the fuel trims (0.025, 2.5) put 0 in the middle of the axis.
constexpr std::array<TOscKeeperRow, osckeeper::kCount> kRows = {{
    {"OpiekunCisnGazu", "WykresCisnGazu", K::Plain, 1.0, 0.0, 1050, 0, "{601} {602}", true, clGreen, true},
    {"OpiekunCisnMAP", "WykresCisnMAP", K::Plain, 1.0, 0.0, 1051, 0, "{601} {603}", true, clOlive, true},
    {"OpiekunLambda1", "WykresLambda1", K::Plain, 1.0, 0.0, 1040, 0, "{630} {631}", true, clFuchsia, true},
    {"OpiekunLambda2", "WykresLambda2", K::Plain, 1.0, 0.0, 1041, 0, "{630} {632}", true, clPurple, true},
    {"OpiekunZasilanie", "WykresZasilanie", K::Plain, 0.1, 0.0, 1080, 0, "{630} {633}", true, clOlive, true},
    {"OpiekunTempGazu", "WykresTempGazu", K::Plain, 0.05, 0.0, 1111, 0, "{625} {626}", true, clMaroon, true},
    {"OpiekunTempReduktora", "WykresTempReduktora", K::Plain, 0.05, 0.0, 1110, 0, "{625} {627}", true,
     Rgb(255, 128, 64), true},
    {"OpiekunRPM", "WykresRPM", K::Plain, 0.001, 0.0, 1030, 0, "{640}", true, clRed, true},
    {"OpiekunObciazenie", "WykresObciazenie", K::Plain, 0.05, 0.0, 719, 0, "{660} [%]", true, clTeal, false},
    {"OpiekunFakeLine", "WykresFakeLine", K::Plain, 0.0, 0.0, 0, 0, "", false, clBlack, true},
    {"OpiekunPracaNaGazie", "WykresPracaNaGazie", K::Plain, -5.0, 10.0, 1310, 0, "{1564}", true, clGreen, true},
    {"OpiekunCzasBenz1", "WykresCzasBenz1", K::Plain, 0.1, 0.0, 1001, 0, "{610} {611_V0} 1", true, clRed, true},
    {"OpiekunCzasBenz2", "WykresCzasBenz2", K::Plain, 0.1, 0.0, 1002, 0, "{610} {611_V0} 2", true, clRed, true},
    {"OpiekunCzasBenz3", "WykresCzasBenz3", K::Plain, 0.1, 0.0, 1003, 0, "{610} {611_V0} 3", true, clRed, true},
    {"OpiekunCzasBenz4", "WykresCzasBenz4", K::Plain, 0.1, 0.0, 1004, 0, "{610} {611_V0} 4", true, clRed, true},
    {"OpiekunCzasBenz5", "WykresCzasBenz5", K::Plain, 0.1, 0.0, 1005, 0, "{610} {611_V0} 5", true, clRed, true},
    {"OpiekunCzasBenz6", "WykresCzasBenz6", K::Plain, 0.1, 0.0, 1006, 0, "{610} {611_V0} 6", true, clRed, true},
    {"OpiekunCzasBenz7", "WykresCzasBenz7", K::Plain, 0.1, 0.0, 1007, 0, "{610} {611_V0} 7", true, clRed, true},
    {"OpiekunCzasBenz8", "WykresCzasBenz8", K::Plain, 0.1, 0.0, 1008, 0, "{610} {611_V0} 8", true, clRed, true},
    {"OpiekunCzasGaz1", "WykresCzasGaz1", K::Plain, 0.1, 0.0, 1021, 0, "{610} {612_V0} 1", true, clRed, true},
    {"OpiekunCzasGaz2", "WykresCzasGaz2", K::Plain, 0.1, 0.0, 1022, 0, "{610} {612_V0} 2", true, clRed, true},
    {"OpiekunCzasGaz3", "WykresCzasGaz3", K::Plain, 0.1, 0.0, 1023, 0, "{610} {612_V0} 3", true, clRed, true},
    {"OpiekunCzasGaz4", "WykresCzasGaz4", K::Plain, 0.1, 0.0, 1024, 0, "{610} {612_V0} 4", true, clRed, true},
    {"OpiekunCzasGaz5", "WykresCzasGaz5", K::Plain, 0.1, 0.0, 1025, 0, "{610} {612_V0} 5", true, clRed, true},
    {"OpiekunCzasGaz6", "WykresCzasGaz6", K::Plain, 0.1, 0.0, 1026, 0, "{610} {612_V0} 6", true, clRed, true},
    {"OpiekunCzasGaz7", "WykresCzasGaz7", K::Plain, 0.1, 0.0, 1027, 0, "{610} {612_V0} 7", true, clRed, true},
    {"OpiekunCzasGaz8", "WykresCzasGaz8", K::Plain, 0.1, 0.0, 1028, 0, "{610} {612_V0} 8", true, clRed, true},
    {"OpiekunPodgrzewanieWlaczone", "WykresPodgrzewanieWlaczone", K::Plain, -5.0, 10.0, 225, 0, "{62}", true,
     clRed, true},
    {"OpiekunOproznianieWlaczone", "WykresOproznianieWlaczone", K::Plain, -5.0, 10.0, 1340, 0, "{64}", true,
     clBlue, true},
    {"OpiekunOBD_IloscBledow", "WykresOBD_IloscBledow", K::Obd, 1.0, 0.0, 651, 680, "{1900} - {1910}", true, clRed,
     false},
    {"OpiekunOBD_PetlaZamknieta", "WykresOBD_PetlaZamknieta", K::Obd, 5.0, 4.9, 686, 680, "{1900} - {1930_1}", true,
     Rgb(254, 223, 10), false},
    {"OpiekunOBD_STFT_B1", "WykresOBD_STFT_B1", K::Obd, 0.025, 2.5, 653, 680, "{1900} - {1911} {1915_1}1", true,
     Rgb(150, 150, 150), false},
    {"OpiekunOBD_LTFT_B1", "WykresOBD_LTFT_B1", K::Obd, 0.025, 2.5, 654, 680, "{1900} - {1912} {1915_1}1", true,
     clBlack, false},
    {"OpiekunOBD_KorekcjaWypadkowa_B1", "WykresOBD_KorekcjaWypadkowa_B1", K::Obd, 1.0, 0.0, 665, 680,
     "{1900} - {1914} {1915_1}1", true, clBlack, false},
    {"OpiekunOBD_STFT_B2", "WykresOBD_STFT_B2", K::Obd, 0.025, 2.5, 660, 680, "{1900} - {1911} {1915_1}2", true,
     clRed, false},
    {"OpiekunOBD_LTFT_B2", "WykresOBD_LTFT_B2", K::Obd, 0.025, 2.5, 661, 680, "{1900} - {1912} {1915_1}2", true,
     clRed, false},
    {"OpiekunOBD_KorekcjaWypadkowa_B2", "WykresOBD_KorekcjaWypadkowa_B2", K::Obd, 1.0, 0.0, 666, 680,
     "{1900} - {1914} {1915_1}2", true, clRed, false},
    {"OpiekunOBD_Obroty", "WykresOBD_Obroty", K::Obd, 0.001, 0.0, 655, 680, "{1900} - {1913}", true,
     Rgb(255, 128, 0), false},
    {"OpiekunOBD_Aktywnosc", "WykresOBD_Aktywnosc", K::Obd, 1.0, 0.0, 680, 680, "{1900} - {1925_1}", true, kYellow,
     false},
    {"OpiekunSTFT_B1", "WykresSTFT_B1", K::Obd, 0.025, 2.5, 800, 680, "{1911} {1915_1}1", true, kYellow, false},
    {"OpiekunLTFT_B1", "WykresLTFT_B1", K::Obd, 0.025, 2.5, 801, 680, "{1912} {1915_1}1", true, Rgb(198, 198, 0),
     false},
    {"OpiekunSTFT_B2", "WykresSTFT_B2", K::Obd, 0.025, 2.5, 803, 680, "{1911} {1915_1}2", true, clRed, false},
    {"OpiekunLTFT_B2", "WykresLTFT_B2", K::Obd, 0.025, 2.5, 804, 680, "{1912} {1915_1}2", true, clRed, false},
    {"OpiekunUVO2_STFT", "WykresUVO2_STFT", K::Uvo2, 0.025, 2.5, 806, 1232, "{1812} - {1911}", true, kYellow, false},
    {"OpiekunUVO2_Odchylka", "WykresUVO2_Odchylka", K::Uvo2, 0.025, 2.5, 807, 1232, "{1812} - {1823}", true, kYellow,
     false},
    {"OpiekunUVO2_WymuszonaPracaNaBenzynie", "WykresUVO2_WymuszonaPracaNaBenzynie", K::Uvo2, -5.0, 10.0, 811, 1232,
     "{1812} - {1835}", true, kYellow, true},
    {"OpiekunUVO2_wTrybieOpenLoop", "WykresUVO2_wTrybieOpenLoop", K::Uvo2, 1.0, 0.0, 821, 1232, "{1812} - M2", true,
     clBlack, false},
    {"OpiekunUVO2_OczekiwanieNaRozgrzanieSilnika", "WykresUVO2_OczekiwanieNaRozgrzanieSilnika", K::Uvo2, 1.0, 0.0,
     827, 1232, "{1812} - {1916}", true, clBlack, false},
    {"OpiekunUVO2_OdchylkaPoprawna", "WykresUVO2_OdchylkaPoprawna", K::Uvo2, 1.0, 0.0, 808, 1232, "", false, clBlack,
     false},
}};

} // namespace

// The span looks at a constant with static storage, so it and the strings its rows point to stay
// valid for the whole run. Inserting or moving a row shifts the positions after it, and the
// osckeeper constants must shift with them. The array is sized by kCount: an extra row does not
// compile, but a missing one compiles and leaves a last row with null strings, which the functions
// below cannot handle. An Obd trim of 20 (0.025, 2.5) is placed at 20 x 0.025 + 2.5 = 3.0.
std::span<const TOscKeeperRow> OscKeeperTable() {
    return kRows;
}

// Compares whole names, case included, from the first row on: "WykresRPM" gives 7, while the
// keeper's own name "OpiekunRPM" gives -1. No row has an empty series name, so an empty string
// also gives -1. Check for -1 before using the result as an index.
int OscKeeperIndexOfSeries(const std::string& series) {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        if (series == kRows[i].series) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Walks the pattern once, alternating literal text and keys. "{601} {602}" becomes the translation
// of 601, a space and the translation of 602. Translated text goes straight into the result and is
// not searched for braces again. The rows with an empty pattern never enter the loop, and they are
// also the ones marked not searchable. Nothing is kept between calls, so each call asks Translate
// anew.
std::string OscCaption(const TOscKeeperRow& row) {
    std::string caption;
    const std::string pattern = row.caption;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        // No key is left, so the tail is literal, such as the " [%]" after "{660}".
        if (open == std::string::npos) {
            caption += pattern.substr(at);
            break;
        }
        // Every '{' in the table's captions has its '}', and the steps below rely on that; a new
        // caption must keep to it.
        const std::size_t close = pattern.find('}', open);
        // Adds nothing when the key starts right at the current position, as at the start of most
        // captions.
        caption += pattern.substr(at, open - at);
        // The braces are left out of the key: with open at 0 and close at 4, three characters from
        // position 1 give "601".
        caption += Translate(pattern.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return caption;
}
