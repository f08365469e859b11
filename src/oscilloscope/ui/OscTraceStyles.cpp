/*
 * Supplies a fixed table that pairs each trace name with a number, a Qt pen style and two
 * switches. Callers get a read-only view of it through one function, so a trace's look is changed
 * by editing its row and nothing else here.
 */
#include "OscTraceStyles.h"

#include <array>

namespace {

constexpr Qt::PenStyle kSolid = Qt::SolidLine;
constexpr Qt::PenStyle kDot = Qt::DotLine;
constexpr Qt::PenStyle kDash = Qt::DashLine;

// The size must match the rows: one row too many does not compile, while one too few leaves an
// empty row at the end. Dotted lines are used by two rows, WykresOBD_PetlaZamknieta and
// WykresOBD_IloscBledow. The first switch is off for the first ten rows and
// WykresOBD_PetlaZamknieta; the second is off for WykresFakeLine and three of the UVO2 rows. The
// numbered traces run downwards, so a caller walking the table meets WykresCzasBenz8 before
// WykresCzasBenz1.
constexpr std::array<TOscTraceStyle, 49> kStyles = {{
    {"WykresCisnGazu", 1, kSolid, false, true},
    {"WykresCisnMAP", 1, kSolid, false, true},
    {"WykresLambda1", 1, kSolid, false, true},
    {"WykresLambda2", 1, kSolid, false, true},
    {"WykresZasilanie", 1, kSolid, false, true},
    {"WykresRPM", 1, kSolid, false, true},
    {"WykresObciazenie", 1, kSolid, false, true},
    {"WykresTempGazu", 1, kSolid, false, true},
    {"WykresTempReduktora", 1, kSolid, false, true},
    {"WykresFakeLine", 1, kSolid, false, false},
    {"WykresCzasBenz8", 1, kSolid, true, true},
    {"WykresCzasBenz7", 1, kSolid, true, true},
    {"WykresCzasBenz6", 1, kSolid, true, true},
    {"WykresCzasBenz5", 1, kSolid, true, true},
    {"WykresCzasBenz4", 1, kSolid, true, true},
    {"WykresCzasBenz3", 1, kSolid, true, true},
    {"WykresCzasBenz2", 1, kSolid, true, true},
    {"WykresCzasBenz1", 1, kSolid, true, true},
    {"WykresCzasGaz8", 1, kSolid, true, true},
    {"WykresCzasGaz7", 1, kSolid, true, true},
    {"WykresCzasGaz6", 1, kSolid, true, true},
    {"WykresCzasGaz5", 1, kSolid, true, true},
    {"WykresCzasGaz4", 1, kSolid, true, true},
    {"WykresCzasGaz3", 1, kSolid, true, true},
    {"WykresCzasGaz2", 1, kSolid, true, true},
    {"WykresCzasGaz1", 1, kSolid, true, true},
    {"WykresOBD_PetlaZamknieta", 4, kDot, false, true},
    {"WykresPracaNaGazie", 8, kSolid, true, true},
    {"WykresUVO2_WymuszonaPracaNaBenzynie", 8, kSolid, true, true},
    {"WykresPodgrzewanieWlaczone", 5, kSolid, true, true},
    {"WykresOproznianieWlaczone", 3, kSolid, true, true},
    {"WykresOBD_Obroty", 1, kDash, true, true},
    {"WykresOBD_IloscBledow", 2, kDot, true, true},
    {"WykresOBD_STFT_B1", 1, kDash, true, true},
    {"WykresOBD_LTFT_B1", 1, kDash, true, true},
    {"WykresSTFT_B1", 1, kDash, true, true},
    {"WykresLTFT_B1", 1, kDash, true, true},
    {"WykresOBD_STFT_B2", 1, kDash, true, true},
    {"WykresOBD_LTFT_B2", 1, kDash, true, true},
    {"WykresSTFT_B2", 1, kDash, true, true},
    {"WykresLTFT_B2", 1, kDash, true, true},
    {"WykresOBD_KorekcjaWypadkowa_B1", 1, kDash, true, true},
    {"WykresOBD_KorekcjaWypadkowa_B2", 1, kDash, true, true},
    {"WykresUVO2_STFT", 1, kDash, true, true},
    {"WykresUVO2_Odchylka", 1, kDash, true, true},
    {"WykresUVO2_wTrybieOpenLoop", 1, kDash, true, false},
    {"WykresUVO2_OczekiwanieNaRozgrzanieSilnika", 1, kDash, true, false},
    {"WykresUVO2_OdchylkaPoprawna", 1, kDash, true, false},
    {"WykresOBD_Aktywnosc", 1, kDash, true, true},
}};

} // namespace

// The view stays valid for the whole run, since the table has static storage; rows come in table
// order.
std::span<const TOscTraceStyle> OscTraceStyles() {
    return kStyles;
}
