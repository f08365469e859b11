/*
 * Joins the seven group tables of generation 2 into one list sorted by row number, answers lookups
 * by number from it, and turns a class enumerator into its class name. The joined list is built on
 * first use and then stays unchanged for the life of the program. The lookup is a binary search
 * over that list, so it depends on the sort done there.
 */
#include "ParamTableV2.h"

#include <algorithm>

const char* ParamClassNameV2(TParamClassV2 cls) {
    using C = TParamClassV2;
    // There is no default label, so a compiler that checks switches over enums can warn when a new
    // enumerator has no case here.
    switch (cls) {
    case C::TVVPar_template1ByteParam:
        return "TVVPar_template1ByteParam";
    case C::TVVPar_template2ByteParam:
        return "TVVPar_template2ByteParam";
    case C::TVVPar_template1ByteWithOffsetParam:
        return "TVVPar_template1ByteWithOffsetParam";
    case C::TVVPar_templateMultiBitValueParam:
        return "TVVPar_templateMultiBitValueParam";
    case C::TVVPar_template4ByteParam:
        return "TVVPar_template4ByteParam";
    case C::TVVPar_template1ByteZnakParam:
        return "TVVPar_template1ByteZnakParam";
    case C::TVVPar_templateMultiByteParam:
        return "TVVPar_templateMultiByteParam";
    case C::TVVPar_templateMultiByteWithOffsetParam:
        return "TVVPar_templateMultiByteWithOffsetParam";
    case C::TVVPar_template1BitParam:
        return "TVVPar_template1BitParam";
    case C::TVVPar_templateMultiBitParam:
        return "TVVPar_templateMultiBitParam";
    case C::TVVPar_template2ByteBCDParam:
        return "TVVPar_template2ByteBCDParam";
    case C::TVVPar_template1ByteCustomStringParam:
        return "TVVPar_template1ByteCustomStringParam";
    case C::TVVPar_templateMultiBitStringParam:
        return "TVVPar_templateMultiBitStringParam";
    case C::TVVPar_template1BitParamWithRemoteSetValue:
        return "TVVPar_template1BitParamWithRemoteSetValue";
    case C::TVVPar_ObszarCzas:
        return "TVVPar_ObszarCzas";
    case C::TVVPar_ObszarCzasDataZBlokadaZapisu:
        return "TVVPar_ObszarCzasDataZBlokadaZapisu";
    case C::TVVParConv_SekNaHHMMSS:
        return "TVVParConv_SekNaHHMMSS";
    case C::TVVPar_templateListaBledowString:
        return "TVVPar_templateListaBledowString";
    case C::TVVPar_template1BitStringParam:
        return "TVVPar_template1BitStringParam";
    case C::TVVPar_templateMultiPointOffsetMapa:
        return "TVVPar_templateMultiPointOffsetMapa";
    case C::TVVCmd_templateSimple:
        return "TVVCmd_templateSimple";
    case C::TVVPar_ModelSterownika:
        return "TVVPar_ModelSterownika";
    case C::TVVPar_NwKorekcjaWtryskiwaczaGazowego:
        return "TVVPar_NwKorekcjaWtryskiwaczaGazowego";
    case C::TVVPar_AktywnoscWtrGazowego:
        return "TVVPar_AktywnoscWtrGazowego";
    case C::TVVPar_CzujnikPoziomuGazu_Rodzaj:
        return "TVVPar_CzujnikPoziomuGazu_Rodzaj";
    }
    // Reached only by a value that matches no case, such as one cast from an integer. The result
    // is then an empty string, not nullptr.
    return "";
}

const std::vector<TParamRowV2>& ParamTableV2() {
    // The lambda lets the table be filled in steps and still be const. It runs once, on the first
    // call, even when several threads arrive together.
    static const std::vector<TParamRowV2> table = [] {
        std::vector<TParamRowV2> all;
        for (const auto* group : {&ParamTableV2Identity(), &ParamTableV2Settings(), &ParamTableV2Switches(),
                                  &ParamTableV2Corrections(), &ParamTableV2InfoArea(), &ParamTableV2Live(),
                                  &ParamTableV2ErrorFlags()}) {
            all.insert(all.end(), group->begin(), group->end());
        }
        // The groups interleave (corrections reach up to 1215, live values start at 1001), so the
        // registration order is restored here. Stable, so a duplicated number stays visible.
        std::stable_sort(all.begin(), all.end(),
                         [](const TParamRowV2& a, const TParamRowV2& b) { return a.number < b.number; });
        return all;
    }();
    return table;
}

// The pointer leads into the static table, so it stays valid and must not be deleted. For a
// duplicated number it is the row whose group was joined first.
const TParamRowV2* FindParamRowV2(int number) {
    const auto& table = ParamTableV2();
    const auto it = std::lower_bound(table.begin(), table.end(), number,
                                     [](const TParamRowV2& row, int n) { return row.number < n; });
    // The end test has to come first: 1529 is above the last row and gives end(), which must not
    // be dereferenced. A gap is caught by the comparison: 14 lands on row 15 and yields nullptr.
    return it != table.end() && it->number == number ? &*it : nullptr;
}
