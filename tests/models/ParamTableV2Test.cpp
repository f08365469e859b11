// Structural checks of the generation-2 table: what the model builds from it (numbers, classes,
// construction arguments, requests, codes and options) must be complete and consistent.

#include "ParamTableV2.h"
#include "ParamTableV4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using C = TParamClassV2;

// Returns a reference, not a copy, because LookupFindsOnlyTableNumbers compares row addresses and
// a copied vector would hold its rows elsewhere.
const std::vector<TParamRowV2>& Table() {
    return ParamTableV2();
}

// For numbers that must exist. A miss throws, which googletest reports as a failure of the running
// test, where a null pointer would crash the whole program. ASSERT macros can't do this job, since
// they need a function that returns void.
const TParamRowV2& Row(int number) {
    const TParamRowV2* row = FindParamRowV2(number);
    if (row == nullptr) {
        throw std::runtime_error("no row " + std::to_string(number));
    }
    return *row;
}

// Commands sit in the same table as the parameters, so tests that treat them differently filter by
// class through this predicate.
bool IsCommand(const TParamRowV2& row) {
    return row.cls == C::TVVCmd_templateSimple;
}

// Classes whose rows may carry codes. The rule runs one way: codes demand one of these classes,
// but a row of such a class may still have an empty code list.
bool HasCodeTable(C cls) {
    return cls == C::TVVPar_template1ByteCustomStringParam || cls == C::TVVPar_templateMultiBitParam ||
           cls == C::TVVPar_templateMultiBitStringParam || cls == C::TVVPar_CzujnikPoziomuGazu_Rodzaj ||
           cls == C::TVVPar_ModelSterownika;
}

// Classes whose rows may carry option texts. This is not the same set as HasCodeTable: the error
// list and the one-bit string class have texts without codes, while the plain multi-bit class has
// codes without texts.
bool HasTexts(C cls) {
    return cls == C::TVVPar_template1ByteCustomStringParam || cls == C::TVVPar_templateMultiBitStringParam ||
           cls == C::TVVPar_CzujnikPoziomuGazu_Rodzaj || cls == C::TVVPar_ModelSterownika ||
           cls == C::TVVPar_templateListaBledowString || cls == C::TVVPar_template1BitStringParam;
}

// The same four classes that must state `inverted` in ConstructionArgumentsFitTheClass; a forced
// value is accepted on these alone.
bool IsOneBitClass(C cls) {
    return cls == C::TVVPar_template1BitParam || cls == C::TVVPar_template1BitStringParam ||
           cls == C::TVVPar_template1BitParamWithRemoteSetValue || cls == C::TVVPar_AktywnoscWtrGazowego;
}

// Keeps the row order, so the ordering checks see the numbers exactly as the table lists them.
std::vector<int> Numbers(const std::vector<TParamRowV2>& rows) {
    std::vector<int> numbers;
    for (const auto& row : rows) {
        numbers.push_back(row.number);
    }
    return numbers;
}

// The counters live in a list of their own and are not part of the 189: 189 rows less 5 commands
// leaves 184 parameters.
TEST(ParamTableV2, Holds184ParametersAnd5CommandsUnder189NumbersPlusFiveCounters) {
    const auto commands = std::count_if(Table().begin(), Table().end(), IsCommand);
    EXPECT_EQ(Table().size(), 189u);
    EXPECT_EQ(commands, 5);
    EXPECT_EQ(Table().size() - static_cast<std::size_t>(commands), 184u);
    EXPECT_EQ(ParamCountersV2().size(), 5u);
}

TEST(ParamTableV2, RowsPerClassMatchTheClassTable) {
    // These counts add up to 194, the 189 table rows plus the five counters, so adding or removing
    // a row means changing its class entry here as well as the totals above.
    const std::map<C, int> expected = {
        {C::TVVPar_template1ByteParam, 58},
        {C::TVVPar_template2ByteParam, 22},
        {C::TVVPar_template4ByteParam, 5},
        {C::TVVPar_template1ByteZnakParam, 5},
        {C::TVVPar_templateMultiByteParam, 2},
        {C::TVVPar_templateMultiByteWithOffsetParam, 3},
        {C::TVVPar_template1BitParam, 13},
        {C::TVVPar_templateMultiBitParam, 1},
        {C::TVVPar_template2ByteBCDParam, 4},
        {C::TVVPar_template1ByteCustomStringParam, 9},
        {C::TVVPar_templateMultiBitStringParam, 4},
        {C::TVVPar_template1BitParamWithRemoteSetValue, 2},
        {C::TVVPar_ObszarCzas, 10},
        {C::TVVPar_ObszarCzasDataZBlokadaZapisu, 1},
        {C::TVVParConv_SekNaHHMMSS, 5},
        {C::TVVPar_templateListaBledowString, 1},
        {C::TVVPar_template1BitStringParam, 23},
        {C::TVVPar_templateMultiPointOffsetMapa, 2},
        {C::TVVCmd_templateSimple, 5},
        {C::TVVPar_ModelSterownika, 2},
        {C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, 8},
        {C::TVVPar_AktywnoscWtrGazowego, 8},
        {C::TVVPar_CzujnikPoziomuGazu_Rodzaj, 1},
    };
    std::map<C, int> actual;
    for (const auto& row : Table()) {
        ++actual[row.cls];
    }
    for (const auto& counter : ParamCountersV2()) {
        ++actual[counter.cls];
    }
    // Indexing `actual` inserts a zero for a class that never occurred, so a missing class fails
    // as 0 against its expected count.
    for (const auto& [cls, count] : expected) {
        EXPECT_EQ(actual[cls], count) << ParamClassNameV2(cls);
    }
    // After the loop `actual` holds every expected class, so a larger size can only mean a class
    // that is not listed: one such class gives 24 against 23.
    EXPECT_EQ(actual.size(), expected.size());
}

TEST(ParamTableV2, NumbersAreUniqueAscendingAndInTheirGroupsRange) {
    const auto numbers = Numbers(Table());
    // Looks for the first neighbours where the left number is greater than or equal to the right
    // one. Both 14, 13 and 13, 13 would be found, so reaching the end proves order and uniqueness
    // at once.
    EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) == numbers.end())
        << "numbers must be strictly ascending (registration order) and unique";
    // With the order established, the first and last entries are also the smallest and largest
    // numbers.
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers.back(), 1528);

    // Both ends of a range are inclusive; a single number is written as a pair of equal ends, such
    // as {80, 80}.
    struct Group {
        const std::vector<TParamRowV2>& rows;
        std::vector<std::pair<int, int>> ranges;
    };
    const std::vector<Group> groups = {
        {ParamTableV2Identity(), {{1, 1}, {13, 58}, {80, 80}}},
        {ParamTableV2Settings(), {{101, 164}}},
        {ParamTableV2Switches(), {{170, 226}}},
        {ParamTableV2Corrections(), {{300, 307}, {405, 405}, {450, 459}, {1200, 1215}}},
        {ParamTableV2InfoArea(), {{600, 640}}},
        {ParamTableV2Live(), {{1001, 1111}, {1300, 1312}}},
        {ParamTableV2ErrorFlags(), {{1500, 1528}}},
    };
    std::size_t total = 0;
    for (const auto& group : groups) {
        const auto groupNumbers = Numbers(group.rows);
        // is_sorted lets equal neighbours pass; duplicates are caught by the strict check on the
        // whole table.
        EXPECT_TRUE(std::is_sorted(groupNumbers.begin(), groupNumbers.end()));
        for (int n : groupNumbers) {
            EXPECT_TRUE(std::any_of(group.ranges.begin(), group.ranges.end(),
                                    [n](auto r) { return n >= r.first && n <= r.second; }))
                << n << " lies outside its group's numbers";
        }
        total += group.rows.size();
    }
    // A group row that never reached the combined table, or a table row that belongs to no group,
    // makes the two counts differ.
    EXPECT_EQ(total, Table().size());
}

TEST(ParamTableV2, LookupFindsOnlyTableNumbers) {
    // Covers both outer edges (0, and 1529 just after the last number) and gaps inside the
    // numbering, such as 1512 and 1520 on either side of the hole between 1511 and 1521.
    for (int absent : {0, 2, 14, 1009, 1512, 1520, 1529}) {
        EXPECT_EQ(FindParamRowV2(absent), nullptr) << absent;
    }
    for (const auto& row : Table()) {
        // Compares addresses: the lookup has to hand out the table's own row, not an equal one.
        EXPECT_EQ(FindParamRowV2(row.number), &row);
    }
}

TEST(ParamTableV2, NamesAreUniqueWithoutOuterBlanks) {
    std::set<std::string> names;
    for (const auto& row : Table()) {
        const std::string name = row.name;
        // Must stop the test here, because front() and back() below are undefined on an empty
        // string.
        ASSERT_FALSE(name.empty()) << row.number;
        // The casts are needed because isspace is undefined for negative values, which a plain
        // char can have for non-ASCII letters.
        EXPECT_FALSE(std::isspace(static_cast<unsigned char>(name.front())) ||
                     std::isspace(static_cast<unsigned char>(name.back())))
            << row.number;
        EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
    }
}

TEST(ParamTableV2, PerCylinderSeriesNameCylinders1To8) {
    // Each entry is the first number of a run of eight: from 1061, the step i = 7 reaches row
    // 1068, whose name must end in 8.
    for (int first : {1001, 1021, 1061, 300, 1521}) {
        for (int i = 0; i < 8; ++i) {
            const std::string name = Row(first + i).name;
            EXPECT_EQ(name.back(), static_cast<char>('1' + i)) << name;
            // Everything before the digit must equal the first row's name, so a row from another
            // series can't slip in merely because its last digit fits.
            EXPECT_EQ(name.substr(0, name.size() - 1),
                      std::string(Row(first).name).substr(0, name.size() - 1));
        }
    }
}

// Each class takes exactly its own constructor arguments; the builder relies on them being set.
TEST(ParamTableV2, ConstructionArgumentsFitTheClass) {
    // Takes the single fields instead of a row so that generation-2 rows, generation-4 rows and
    // counters can share it. A failed ASSERT leaves only this lambda, so the remaining entries are
    // still checked.
    auto check = [](int number, C cls, const TConstructionV2& c) {
        SCOPED_TRACE(number);
        const bool limits = c.min && c.max;
        switch (cls) {
        case C::TVVPar_template1ByteParam:
        case C::TVVPar_template1ByteZnakParam:
        case C::TVVPar_template2ByteParam:
        case C::TVVPar_template4ByteParam:
            // The resolution is a divisor when a value is turned into raw units, so zero is ruled
            // out; a negative one would swap the lower and upper raw limits.
            EXPECT_TRUE(limits && c.resolution && *c.resolution > 0);
            break;
        case C::TVVPar_templateMultiByteParam:
            // The offset is what separates this class from the next: it must be absent here and
            // present there.
            EXPECT_TRUE(limits && c.resolution && c.count && !c.offset);
            break;
        case C::TVVPar_templateMultiByteWithOffsetParam:
            EXPECT_TRUE(limits && c.resolution && c.count && c.offset);
            break;
        case C::TVVPar_template1ByteWithOffsetParam: // a negative resolution counts downwards
            EXPECT_TRUE(limits && c.resolution && *c.resolution != 0 && c.offset);
            break;
        case C::TVVPar_templateMultiBitValueParam:
            EXPECT_TRUE(limits && c.resolution && c.offset && c.bits && *c.bits >= 1 && *c.bits <= 8);
            break;
        case C::TVVPar_template2ByteBCDParam:
            // Two weights take the place of the single resolution; row 103, for example, uses 1
            // and 100.
            EXPECT_TRUE(limits && c.lowWeight && c.highWeight && !c.resolution);
            break;
        case C::TVVPar_template1BitParam:
        case C::TVVPar_template1BitStringParam:
        case C::TVVPar_template1BitParamWithRemoteSetValue:
        case C::TVVPar_AktywnoscWtrGazowego:
            // Only asks that the polarity was stated; an explicit false passes, an unset value
            // does not.
            EXPECT_TRUE(c.inverted.has_value() && !c.bits);
            break;
        case C::TVVPar_templateMultiBitParam:
        case C::TVVPar_templateMultiBitStringParam:
        case C::TVVPar_CzujnikPoziomuGazu_Rodzaj:
            // The field has to lie within one byte, hence 1 to 8 bits. `!c.inverted` tests that
            // the optional is unset, not that it holds false.
            EXPECT_TRUE(c.bits && *c.bits >= 1 && *c.bits <= 8 && !c.inverted);
            break;
        case C::TVVPar_templateListaBledowString:
        case C::TVVPar_ObszarCzas:
        case C::TVVPar_ObszarCzasDataZBlokadaZapisu:
        case C::TVVPar_NwKorekcjaWtryskiwaczaGazowego:
            EXPECT_TRUE(c.byteCount && !limits);
            break;
        case C::TVVPar_ModelSterownika:
            // Guards the dereference below. The linked number must also exist, as Row throws
            // otherwise; row 30 links to 32 and row 45 to 47.
            ASSERT_TRUE(c.linkedNumber);
            EXPECT_EQ(Row(*c.linkedNumber).cls, C::TVVPar_template1ByteParam);
            break;
        case C::TVVPar_templateMultiPointOffsetMapa:
            EXPECT_TRUE(c.points && c.xResolution && c.yResolution);
            break;
        case C::TVVParConv_SekNaHHMMSS:
            ASSERT_TRUE(c.sourceCounter && c.sourceIndex);
            // Checked before indexing; a negative index would become a huge size_t and fail here
            // too. The next line then closes the circle: the row names a counter, and that counter
            // must name the same row as its display.
            ASSERT_LT(static_cast<std::size_t>(*c.sourceCounter), ParamCountersV2().size());
            EXPECT_EQ(ParamCountersV2()[static_cast<std::size_t>(*c.sourceCounter)].shownBy, number);
            break;
        case C::TVVCmd_templateSimple:
        case C::TVVPar_template1ByteCustomStringParam: // everything comes from its code table
            EXPECT_FALSE(limits || c.resolution || c.count || c.bits || c.inverted);
            break;
        }
        if (limits) {
            EXPECT_LE(*c.min, *c.max);
        }
    };
    for (const auto& row : Table()) {
        check(row.number, row.cls, row.construction);
    }
    for (const auto& row : ParamTableV4()) {
        check(row.number, row.cls, row.construction);
    }
    // Collects the display rows so that two counters claiming the same row are noticed.
    std::set<int> views;
    for (const auto& counter : ParamCountersV2()) {
        check(counter.shownBy, counter.cls, counter.construction);
        EXPECT_EQ(Row(counter.shownBy).cls, C::TVVParConv_SekNaHHMMSS);
        EXPECT_TRUE(views.insert(counter.shownBy).second);
    }
}

// A request object shared by several rows sends all of them; anything else shared is a typo.
TEST(ParamTableV2, OnlyTheSharedRequestsHaveSeveralOwners) {
    // Inclusive at both ends: range(1061, 1068) yields eight numbers.
    auto range = [](int first, int last) {
        std::set<int> s;
        for (int n = first; n <= last; ++n) {
            s.insert(n);
        }
        return s;
    };
    // Takes `a` by value and returns the changed copy, which lets calls be nested without altering
    // their arguments.
    auto join = [](std::set<int> a, const std::set<int>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // `owners` is the complete set: a row that is missing and a row too many both fail the
    // comparison.
    struct Shared {
        TOwnRequestV2 request;
        std::set<int> owners;
    };
    const std::vector<Shared> shared = {
        // live switching: the synchronous-switching flag, the LPG valve and the injector activity
        {{0x03, std::nullopt}, join({172, 1310}, range(1061, 1068))},
        // LED thresholds and the gas-level sensor type
        {{0x0D, std::nullopt}, {150, 151, 152, 153, 160}},
        // the error-clear request of every error flag
        {{0x10, 0x00}, join(range(1500, 1511), range(1521, 1528))},
        {{0x20, std::nullopt}, range(450, 459)},
        {{0x35, std::nullopt}, range(300, 307)},
        // the information area (the counters claim it too, checked below)
        {{0x3B, std::nullopt}, join(join(range(610, 615), range(620, 624)), {630, 640})},
        // temperature correction map and its anchor points
        {{0x3F, std::nullopt}, {1211, 1215}},
    };
    // A request without a sub-code is stored as -1, which keeps it apart from sub-code 0x00.
    // Requests 0x2A/0x01 and 0x2A/0x02 are likewise separate keys, so rows 1204 and 1205 don't
    // count as sharing.
    std::map<std::pair<int, int>, std::set<int>> owners;
    for (const auto& row : Table()) {
        if (row.ownRequest) {
            owners[{row.ownRequest->command, row.ownRequest->sub.value_or(-1)}].insert(row.number);
        }
    }
    for (const auto& [request, numbers] : owners) {
        const auto it = std::find_if(shared.begin(), shared.end(), [&](const Shared& s) {
            return s.request.command == request.first && s.request.sub.value_or(-1) == request.second;
        });
        if (it == shared.end()) {
            EXPECT_EQ(numbers.size(), 1u)
                << "request 0x" << std::hex << request.first << " has several owners";
        } else {
            EXPECT_EQ(numbers, it->owners) << "request 0x" << std::hex << request.first;
        }
    }
    // Counters are not entered in `owners`, so the 0x3B set above lists table rows only.
    for (const auto& counter : ParamCountersV2()) {
        EXPECT_EQ(counter.ownRequest, (TOwnRequestV2{0x3B, std::nullopt})) << counter.name;
    }
    // Other rows may lack a request, as row 1 does, but a command may not.
    for (const auto& row : Table()) {
        if (IsCommand(row)) {
            EXPECT_TRUE(row.ownRequest.has_value()) << row.number;
        }
    }
}

TEST(ParamTableV2, OptionKeysFollowTheKeyPatternOfTheirRow) {
    for (const auto& row : Table()) {
        SCOPED_TRACE(row.number);
        if (!row.options.empty()) {
            EXPECT_TRUE(HasTexts(row.cls));
        }
        std::set<double> values;
        for (const auto& option : row.options) {
            EXPECT_TRUE(values.insert(option.value).second) << "option value " << option.value << " twice";
            const std::string text = option.text;
            if (option.isLiteral) {
                EXPECT_FALSE(text.empty());
                continue;
            }
            // These two keys are shared between rows and so carry no row number.
            if (text == "ParCustom2_No" || text == "ParCustom3_Yes") {
                continue;
            }
            const std::string prefix = "Par" + std::to_string(row.number) + "_V";
            // rfind starting at 0 is a starts-with test. For row 173 the prefix is Par173_V, so
            // Par173_V1 leaves 1 as the running part. Stopping on failure matters because substr
            // throws when the text is shorter than the prefix.
            ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
            const std::string running = text.substr(prefix.size());
            // The emptiness test is needed because all_of is true for an empty string.
            EXPECT_TRUE(!running.empty() && std::all_of(running.begin(), running.end(), ::isdigit)) << text;
        }
    }
}

TEST(ParamTableV2, CodesAreUniqueFitTheClassAndCoverTheOptions) {
    for (const auto& row : Table()) {
        SCOPED_TRACE(row.number);
        if (!row.codes.empty()) {
            EXPECT_TRUE(HasCodeTable(row.cls));
        }
        // A field of n bits has 2^n codes, so 3 bits allow 0 to 7; without a bit count the code is
        // a whole byte, 0 to 255.
        const int codeLimit = row.construction.bits ? 1 << *row.construction.bits : 256;
        std::set<int> codes;
        std::set<double> values;
        for (const auto& [code, value] : row.codes) {
            EXPECT_TRUE(codes.insert(code).second) << "code " << code << " twice";
            EXPECT_TRUE(code >= 0 && code < codeLimit) << code;
            // Repeated values are accepted, unlike repeated codes: several codes may stand for one
            // value.
            values.insert(value);
        }
        // An option whose value no code has could never be chosen. Rows whose codes the
        // controller logic fills later start with options only.
        if (!row.codes.empty()) {
            for (const auto& option : row.options) {
                EXPECT_TRUE(values.count(option.value)) << "option " << option.value << " without a code";
            }
        }
    }
}

TEST(ParamTableV2, SetUpFitsTheClass) {
    std::set<int> unavailable;
    for (const auto& row : Table()) {
        SCOPED_TRACE(row.number);
        const auto& setup = row.setup;
        // These three settings decide what happens when a code is not in the table, so they need a
        // class that can have one.
        if (setup.defaultValue || setup.writeDefault || setup.keepValueOnUnknownCode) {
            EXPECT_TRUE(HasCodeTable(row.cls));
        }
        if (setup.forcedValue) {
            EXPECT_TRUE(IsOneBitClass(row.cls));
        }
        if (setup.madeUnavailable) {
            unavailable.insert(row.number);
        }
    }
    // Compared as a whole set, so making another row unavailable means adding its number here.
    EXPECT_EQ(unavailable, (std::set<int>{163, 164, 176}));
}

// A value that can be written must fit the raw range of its bytes, or the write wraps.
TEST(ParamTableV2, WritableLimitsFitTheRawBytes) {
    struct TRaw {
        double low;
        double high;
    };
    // Classes that yield nullopt are skipped by the check. The two multi-byte classes are measured
    // against the range of a single byte.
    auto rawRange = [](C cls) -> std::optional<TRaw> {
        switch (cls) {
        case C::TVVPar_template1ByteParam:
        case C::TVVPar_templateMultiByteParam:
        case C::TVVPar_templateMultiByteWithOffsetParam:
            return TRaw{0, 255};
        case C::TVVPar_template1ByteZnakParam:
            return TRaw{-128, 127};
        case C::TVVPar_template2ByteParam:
            return TRaw{0, 65535};
        case C::TVVPar_template4ByteParam:
            return TRaw{0, 4294967295.0};
        default:
            return std::nullopt;
        }
    };
    // Known to exceed their bytes at the top of the range: the rpm correction map's 100 rounds to
    // raw 256, and the working-time counters' limit is 2^32 seconds at half a second per unit.
    const std::set<std::string> exceeding = {"1210", "counter"};
    auto check = [&](const std::string& label, C cls, const TConstructionV2& c, bool writable) {
        const auto raw = rawRange(cls);
        // Entries without a request count as not writable. Leaving early also protects the
        // dereferences below: the classes with a raw range are ones for which
        // ConstructionArgumentsFitTheClass demands limits and a resolution.
        if (!writable || !raw) {
            return;
        }
        const double offset = c.offset.value_or(0.0);
        const double low = (*c.min - offset) / *c.resolution;
        const double high = (*c.max - offset) / *c.resolution;
        // The half unit allows for rounding to the nearest raw number: 255.4 still becomes 255 and
        // fits a byte, while 255.5 becomes 256 and doesn't.
        const bool fits = low >= raw->low - 0.5 && high < raw->high + 0.5;
        // Works in both directions: an unlisted entry must fit, and a listed one must not, so an
        // entry whose limits are corrected has to leave the list.
        EXPECT_EQ(fits, !exceeding.count(label)) << label << ": raw " << low << " to " << high;
    };
    for (const auto& row : Table()) {
        check(std::to_string(row.number), row.cls, row.construction, row.ownRequest.has_value());
    }
    for (const auto& counter : ParamCountersV2()) {
        check("counter", counter.cls, counter.construction, counter.ownRequest.has_value());
    }
}

TEST(ParamTableV2, SpotChecksOfSingleRows) {
    const auto& generation = Row(1);
    EXPECT_EQ(std::string(generation.name), "Wersja TVirtualVark");
    // The generation number is set by the model itself after registration; the row has no request
    // of its own.
    EXPECT_EQ(generation.setup.setAfterRegistration, 2.0);
    EXPECT_FALSE(generation.ownRequest);

    // Model codes: every byte is its own number, in ascending order.
    for (int number : {30, 45}) {
        const auto& codes = Row(number).codes;
        // Has to hold before the loop indexes up to 255.
        ASSERT_EQ(codes.size(), 256u);
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(codes[static_cast<std::size_t>(code)], (std::pair<int, double>(code, code)));
        }
    }
    EXPECT_EQ(Row(30).construction.linkedNumber, 32);
    EXPECT_EQ(Row(45).construction.linkedNumber, 47);

    const auto& rpmThreshold = Row(103);
    EXPECT_EQ(rpmThreshold.construction.max, 7000.0);
    EXPECT_EQ(rpmThreshold.construction.lowWeight, 1.0);
    EXPECT_EQ(rpmThreshold.construction.highWeight, 100.0);
    EXPECT_EQ(rpmThreshold.ownRequest, (TOwnRequestV2{0x40, std::nullopt}));

    // Setting 0.1 clamps to the minimum 0.3, raw byte 30.
    const auto& minPressure = Row(107);
    EXPECT_EQ(minPressure.construction.min, 0.3);
    // Adding 0.5 before the cast rounds to the nearest integer; the floating-point quotient may
    // land just under 30, and truncation alone would give 29.
    EXPECT_EQ(static_cast<int>(*minPressure.construction.min / *minPressure.construction.resolution + 0.5),
              30);

    // An unknown cylinder count shows 4 and writes its code 3 back.
    const auto& cylinders = Row(102);
    EXPECT_EQ(cylinders.setup.defaultValue, 4.0);
    EXPECT_TRUE(cylinders.setup.writeDefault);
    EXPECT_TRUE(std::find(cylinders.codes.begin(), cylinders.codes.end(), std::pair<int, double>(3, 4)) !=
                cylinders.codes.end());

    for (int number : {161, 162, 163, 164, 224}) {
        EXPECT_TRUE(Row(number).setup.keepValueOnUnknownCode) << number;
    }
    EXPECT_EQ(std::string(Row(161).options[1].text), "???");

    // One of the three unavailable rows, and it combines that with a forced value of 0 while
    // keeping its own request.
    const auto& mapLock = Row(176);
    EXPECT_EQ(mapLock.setup.forcedValue, 0.0);
    EXPECT_TRUE(mapLock.setup.madeUnavailable);
    EXPECT_EQ(mapLock.ownRequest, (TOwnRequestV2{0x29, std::nullopt}));

    EXPECT_EQ(Row(185).ownRequest, (TOwnRequestV2{0x25, std::nullopt}));
    EXPECT_EQ(Row(187).ownRequest, (TOwnRequestV2{0x05, 0x00}));
    EXPECT_EQ(Row(189).ownRequest, (TOwnRequestV2{0x02, std::nullopt}));
    EXPECT_EQ(Row(1204).ownRequest, (TOwnRequestV2{0x2A, 0x01}));
    EXPECT_EQ(Row(1205).ownRequest, (TOwnRequestV2{0x2A, 0x02}));

    // Turbo lists its options 1 first, then 0.
    ASSERT_EQ(Row(173).options.size(), 2u);
    // Options are checked by position because their order in the table is part of what is tested;
    // sorting them by value would break this.
    EXPECT_EQ(Row(173).options[0].value, 1.0);
    EXPECT_EQ(std::string(Row(173).options[0].text), "Par173_V1");

    EXPECT_EQ(std::string(Row(600).name), "Par_Sterownik_CzasPracyBenzyna - format HHMMSS");
    // Comparing with true also fails for an unset polarity, so each error flag has to state it
    // explicitly.
    for (const auto& row : ParamTableV2ErrorFlags()) {
        EXPECT_EQ(row.construction.inverted, true) << row.number;
    }
}

} // namespace
