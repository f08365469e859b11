// The generation-8 section of the settings file, and what generation 8 makes of files
// written before it.

#include "TKontrolerVark_v8.h"

#include "ParamNumbers.h"
#include "TSerializacjaDanych.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kFirstVersionWithSection = 8;
// The wideband lambda type, given to files written before generation 8 offered it.
constexpr double kWidebandLambda = 4.0;
constexpr unsigned kPressureMapBytes = 126;
constexpr unsigned kPressureAnchorBytes = 10;
constexpr int kOpenLoopMap = 828;
constexpr unsigned kOpenLoopMapBytes = 96;

using TEntry = TKontrolerVark_v8::TSettingsFileEntry;

// An entry of the part with the pressure maps; a piece of a map is stored only once both
// maps are read whole.
struct TMapsPartEntry {
    TEntry entry;
    bool mapPiece = false;
};

// The section up to the pressure maps' last piece; the pressure map comes in three pieces.
const std::vector<TMapsPartEntry>& MapsPart() {
    using K = TEntry::TKind;
    static const std::vector<TMapsPartEntry> entries = {
        {{K::Bytes, 823}},
        {{K::Bytes, Par_MapaKorekcjiOdCisnienia, 0, 26}, true},
        {{K::Bytes, Par_MapaKorekcjiOdCisnienia_PunktyZaczepienia, 0, kPressureAnchorBytes}, true},
        {{K::Bytes, 194}},
        {{K::Bit, 825}},
        {{K::Bit, 1400}},
        {{K::Bytes, 1402}},
        {{K::Bit, 1405}},
        {{K::Bytes, Par_MapaKorekcjiOdCisnienia, 26, 6}, true},
        {{K::Bit, 2120}},
        {{K::Bytes, Par_MapaKorekcjiOdCisnienia, 32, 94}, true},
    };
    return entries;
}

const TEntry kOpenLoopEntry{TEntry::TKind::Bytes, kOpenLoopMap, 0, kOpenLoopMapBytes};

// The gas injection-time limit and the LPG valve option, which files of older firmware lack.
const std::vector<TEntry>& Tail() {
    using K = TEntry::TKind;
    static const std::vector<TEntry> entries = {
        {K::ControllerByte, 2200},
        {K::ControllerByte, 2201},
        {K::Bytes, 2202},
        {K::Bit, 2205},
    };
    return entries;
}

// How many of the tail's bytes a file holds: the limit and its temperature come as a pair,
// so a single byte after the open-loop map is not taken.
int TailBytesPresent(int remaining) {
    return remaining < 2 ? 0 : std::min(remaining, static_cast<int>(Tail().size()));
}

} // namespace

void TKontrolerVark_v8::WriteSettingsBody(TSerializacjaDanych& out) {
    TBase::WriteSettingsBody(out);
    for (const TMapsPartEntry& part : MapsPart()) {
        WriteSettingsFileEntry(out, part.entry);
    }
    WriteSettingsFileEntry(out, kOpenLoopEntry);
    for (const TEntry& entry : Tail()) {
        WriteSettingsFileEntry(out, entry);
    }
}

bool TKontrolerVark_v8::CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) {
    if (!TBase::CheckSettingsBody(in, version)) {
        return false;
    }
    if (version < kFirstVersionWithSection) {
        return true;
    }
    // A file cut anywhere before the tail is refused as a whole, so that no part of it is
    // applied and nothing of it reaches the controller.
    if (in.GetRemaining() < kSectionBytesRequired) {
        SetSettingsFileProblemKey(kShortSectionKey);
        return false;
    }
    in.Skip(kSectionBytesRequired);
    in.Skip(TailBytesPresent(in.GetRemaining()));
    return true;
}

void TKontrolerVark_v8::ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                                         const THardwareIdentityRecord& record) {
    TBase::ReadSettingsBody(in, version, record);

    // A withdrawn type goes to the controller as its replacement with the rest of the file;
    // the byte changes without a transfer request, so no injector presets replace the file's
    // timing.
    TVirtualVarkHardParameter& injector = HardParam(Par_Wtrysk_RodzajWtr);
    if (const auto replacement = FileInjectorTypeReplacement(injector.GetByte(0))) {
        injector.SetByte(0, *replacement);
    }

    if (version < kFirstVersionWithSection) {
        // Files written before generation 8 predate the wideband probe type: it is taken where
        // this hardware offers it, as a byte of the file, so that it goes to the controller with
        // the rest of the file and nothing is sent on its own.
        auto* lambda = Param<TVVPar_template1ByteCustomParam>(Par_Sonda_LambdaRodzaj);
        const auto* lambdaTexts = Param<TVirtualVarkParamWithString>(Par_Sonda_LambdaRodzaj);
        if (lambda == nullptr || lambdaTexts == nullptr) {
            return;
        }
        std::vector<double> optionValues;
        std::vector<std::string> texts;
        lambdaTexts->GetOptions(optionValues, texts);
        std::vector<std::int8_t> codes;
        std::vector<double> codeValues;
        lambda->GetCodes(codes, codeValues);
        const auto wideband = std::find(codeValues.begin(), codeValues.end(), kWidebandLambda);
        const bool offered =
            std::find(optionValues.begin(), optionValues.end(), kWidebandLambda) != optionValues.end();
        if (wideband != codeValues.end() && offered) {
            const std::int8_t code = codes[static_cast<std::size_t>(wideband - codeValues.begin())];
            HardParam(Par_Sonda_LambdaRodzaj).SetByte(0, static_cast<std::uint8_t>(code));
        }
        return;
    }

    // Both pressure maps change only once every piece of them has been read.
    std::map<int, std::vector<std::uint8_t>> maps = {
        {Par_MapaKorekcjiOdCisnienia, std::vector<std::uint8_t>(kPressureMapBytes)},
        {Par_MapaKorekcjiOdCisnienia_PunktyZaczepienia, std::vector<std::uint8_t>(kPressureAnchorBytes)},
    };
    for (const TMapsPartEntry& part : MapsPart()) {
        if (!part.mapPiece) {
            ReadSettingsFileEntry(in, part.entry);
            continue;
        }
        for (unsigned i = 0; i < part.entry.count; ++i) {
            maps.at(part.entry.number).at(part.entry.first + i) = in.ReadByte();
        }
    }
    for (const auto& [number, bytes] : maps) {
        TVirtualVarkHardParameter& map = HardParam(number);
        for (unsigned i = 0; i < bytes.size(); ++i) {
            map.SetByte(i, bytes[i]);
        }
    }
    ReadSettingsFileEntry(in, kOpenLoopEntry);
    // Files of firmware before the limit end here, and those before the valve option one
    // byte before the end.
    const int tail = TailBytesPresent(in.GetRemaining());
    for (int i = 0; i < tail; ++i) {
        ReadSettingsFileEntry(in, Tail()[static_cast<std::size_t>(i)]);
    }
}
