// The settings-file sections of generations 7 and later: the exact layout of each section,
// round trips that give back every controller byte as it came, files of older versions loaded
// into newer generations, the short forms generation 8 takes and the cuts it refuses (nothing
// changes, nothing reaches the controller), the wideband lambda type given to older files,
// and withdrawn injector types replaced in the stored byte.
//
// The generation tables below are the one place a later generation joins: one row each.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "RealLogicCreatorV6.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV10.h"
#include "RealLogicCreatorV8.h"
#include "RealLogicCreatorV9.h"
#include "RegisterTestRig.h"
#include "SimulatedVarkV2.h"
#include "TKontrolerVark_v6.h"
#include "TKontrolerVark_v7.h"
#include "TKontrolerVark_v8.h"
#include "ParamTableV8.h"
#include "TVark_v6.h"
#include "TVark_v7.h"
#include "TVark_v10.h"
#include "TVark_v8.h"
#include "TVark_v9.h"
#include "TVirtualVarkHardParameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using later_generations::LoadInto;
using later_generations::RawByte;
using later_generations::SavedSettings;

// ---------------------------------------------------------------------------------------------
// The sections as a file lays them out.

// A place of a section: a run of a parameter's bytes, its bit as a byte, or a byte always 0.
struct TPlace {
    int number = 0; // 0: the byte written as 0
    unsigned first = 0;
    unsigned count = 1;
    bool bit = false;
};

TPlace Bytes(int number, unsigned first = 0, unsigned count = 1) {
    return {number, first, count, false};
}
TPlace Bit(int number) {
    return {number, 0, 1, true};
}

struct TSection {
    int generation;
    std::vector<TPlace> places;
};

const std::vector<TSection>& Sections() {
    static const std::vector<TSection> sections = {
        {7, {Bytes(1230, 0, 43), Bit(1232),   Bytes(1320), Bytes(1220, 0, 257), Bytes(1221, 0, 257),
             Bytes(0),           Bytes(1324), Bit(1326),   Bytes(1328),         Bytes(1330),
             Bit(1333),          Bytes(1334), Bit(1336),   Bytes(1350),         Bytes(1351),
             Bytes(1352),        Bytes(1353), Bytes(1355), Bit(1357),           Bytes(1380, 0, 12),
             Bytes(1381, 0, 12), Bit(813),    Bit(815)}},
        {8,
         {Bytes(823), Bytes(1216, 0, 26), Bytes(1217, 0, 10), Bytes(194), Bit(825), Bit(1400), Bytes(1402),
          Bit(1405), Bytes(1216, 26, 6), Bit(2120), Bytes(1216, 32, 94), Bytes(828, 0, 96), Bytes(2200),
          Bytes(2201), Bytes(2202), Bit(2205)}},
    };
    return sections;
}

// The bytes of a section as the model's parameters would give them to a file.
TBytes SectionBytes(const TVark_v2& model, const TSection& section) {
    TBytes bytes;
    for (const TPlace& place : section.places) {
        if (place.number == 0) {
            bytes.push_back(0);
            continue;
        }
        const TVirtualVarkHardParameter& hard = *model.GetHardParam(place.number);
        for (unsigned i = 0; i < place.count; ++i) {
            bytes.push_back(place.bit ? hard.GetBit(0) : hard.GetByte(place.first + i));
        }
    }
    return bytes;
}

const TSection& SectionOf(int generation) {
    for (const TSection& section : Sections()) {
        if (section.generation == generation) {
            return section;
        }
    }
    throw std::invalid_argument("no section of generation " + std::to_string(generation));
}

// Controller bytes the program would never write itself: values outside every limit, odd
// patterns in the mark bytes and spare bits of the maps, the limit below its minimum, the
// temperatures and rpm beyond their maximum. Bits get 0 or 1 at random.
void Scramble(TVark_v2& model, int generation, unsigned seed) {
    std::mt19937 random(seed);
    for (const TSection& section : Sections()) {
        if (section.generation > generation) {
            continue;
        }
        for (const TPlace& place : section.places) {
            if (place.number == 0) {
                continue;
            }
            TVirtualVarkHardParameter& hard = *model.GetHardParam(place.number);
            for (unsigned i = 0; i < place.count; ++i) {
                if (place.bit) {
                    hard.SetBit(0, static_cast<std::uint8_t>(random() & 1U));
                } else {
                    hard.SetByte(place.first + i, static_cast<std::uint8_t>(random() | 1U));
                }
            }
        }
    }
    if (generation >= 8) {
        const std::pair<int, std::uint8_t> outside[] = {{2200, 3}, {2201, 0x7F}, {2202, 0xFB}, {1402, 7}};
        for (const auto& [number, raw] : outside) {
            model.GetHardParam(number)->SetByte(0, static_cast<std::uint8_t>(raw ^ (seed & 0x10U)));
        }
    }
    model.Process();
}

// ---------------------------------------------------------------------------------------------
// The generations.

// An offline model with its generation's logic, writing allowed; the creators stay installed
// while it lives.
struct TSubject {
    std::shared_ptr<void> creators;
    std::unique_ptr<TVark_v2> model;
    [[nodiscard]] TKontrolerVark_v2& Logic() const { return LogicOf(*model); }
    [[nodiscard]] TKontrolerVark_v7& LogicV7() const { return dynamic_cast<TKontrolerVark_v7&>(Logic()); }
};

template <class TModel, class... TCreators> TSubject SubjectOf() {
    TSubject subject;
    subject.creators = std::make_shared<std::tuple<TCreators...>>();
    subject.model = std::make_unique<TModel>(nullptr, "");
    subject.model->Initialize(nullptr);
    subject.Logic().AllowWriting();
    subject.model->Process();
    return subject;
}

struct TGeneration {
    int number;
    TSubject (*make)();
};

void PrintTo(const TGeneration& generation, std::ostream* out) {
    *out << "generation " << generation.number;
}

// The files of the newest generation before any section of these.
const TGeneration kGeneration6{6, &SubjectOf<TVark_v6, RealLogicCreatorV6>};

// Every generation with a settings-file section of its own or behind one; a later generation
// joins with one row.
const std::vector<TGeneration>& Generations() {
    static const std::vector<TGeneration> generations = {
        {7, &SubjectOf<TVark_v7, RealLogicCreatorV7>},
        {8, &SubjectOf<TVark_v8, RealLogicCreatorV8>},
        {9, &SubjectOf<TVark_v9, RealLogicCreatorV9>},
        {10, &SubjectOf<TVark_v10, RealLogicCreatorV10>},
    };
    return generations;
}

std::vector<TGeneration> GenerationsFrom(int first) {
    std::vector<TGeneration> rows;
    for (const TGeneration& row : Generations()) {
        if (row.number >= first) {
            rows.push_back(row);
        }
    }
    return rows;
}

// A file of an older generation and the newer generation that loads it.
struct TOlderIntoNewer {
    TGeneration older;
    TGeneration newer;
};

void PrintTo(const TOlderIntoNewer& pair, std::ostream* out) {
    *out << "version " << pair.older.number << " into generation " << pair.newer.number;
}

std::vector<TOlderIntoNewer> OlderIntoNewer() {
    std::vector<TOlderIntoNewer> pairs;
    for (const TGeneration& newer : Generations()) {
        pairs.push_back({kGeneration6, newer});
        for (const TGeneration& older : Generations()) {
            if (older.number < newer.number) {
                pairs.push_back({older, newer});
            }
        }
    }
    return pairs;
}

std::string NameOf(const testing::TestParamInfo<TGeneration>& row) {
    return "Generation" + std::to_string(row.param.number);
}

std::string NameOfPair(const testing::TestParamInfo<TOlderIntoNewer>& row) {
    return "Version" + std::to_string(row.param.older.number) + "IntoGeneration" +
           std::to_string(row.param.newer.number);
}

TBytes Cut(const TBytes& file, std::size_t bytes) {
    return {file.begin(), file.end() - static_cast<std::ptrdiff_t>(bytes)};
}

// ---------------------------------------------------------------------------------------------
// Round trips

class SectionsOfGeneration : public testing::TestWithParam<TGeneration> {};

TEST_P(SectionsOfGeneration, AreWrittenInTheirLayoutAndComeBackByteForByte) {
    const int generation = GetParam().number;
    const TSubject source = GetParam().make();
    Scramble(*source.model, generation, 7);
    const TBytes file = SavedSettings(source.Logic());

    // The file ends with the sections in generation order, each laid out as its table says.
    TBytes sections;
    for (const TSection& section : Sections()) {
        if (section.generation <= generation) {
            const TBytes bytes = SectionBytes(*source.model, section);
            sections.insert(sections.end(), bytes.begin(), bytes.end());
        }
    }
    ASSERT_GT(file.size(), sections.size());
    EXPECT_EQ(TBytes(file.end() - static_cast<std::ptrdiff_t>(sections.size()), file.end()), sections);

    // A model holding other bytes takes every one of the file's.
    const TSubject target = GetParam().make();
    Scramble(*target.model, generation, 99);
    ASSERT_EQ(LoadInto(target.Logic(), file), TKontrolerVark_v2::kLoaded);
    target.model->Process();
    for (const TSection& section : Sections()) {
        if (section.generation <= generation) {
            EXPECT_EQ(SectionBytes(*target.model, section), SectionBytes(*source.model, section))
                << "section of generation " << section.generation;
        }
    }
    EXPECT_TRUE(target.LogicV7().GetSettingsFileProblemKey().empty());
}

INSTANTIATE_TEST_SUITE_P(Generations, SectionsOfGeneration, testing::ValuesIn(Generations()), NameOf);

// ---------------------------------------------------------------------------------------------
// Older files into newer generations

class OlderFile : public testing::TestWithParam<TOlderIntoNewer> {};

TEST_P(OlderFile, GivesItsSectionsAndLeavesTheNewerOnesAtTheirFactorySettings) {
    const TGeneration older = GetParam().older;
    const TGeneration newer = GetParam().newer;
    const TSubject source = older.make();
    Scramble(*source.model, older.number, 5);
    const TBytes file = SavedSettings(source.Logic());
    ASSERT_EQ(file.at(62), older.number) << "the version byte";

    // What the load's reset to factory settings leaves in a model like the target.
    const TSubject reset = newer.make();
    Scramble(*reset.model, newer.number, 17);
    reset.Logic().ApplyFactoryDefaults();
    reset.model->Process();

    const TSubject target = newer.make();
    Scramble(*target.model, newer.number, 17);
    ASSERT_EQ(LoadInto(target.Logic(), file), TKontrolerVark_v2::kLoaded);
    target.model->Process();
    EXPECT_EQ(target.Logic().GetLoadedFileVersion(), older.number);
    for (const TSection& section : Sections()) {
        if (section.generation > newer.number) {
            continue;
        }
        const TVark_v2& expected = section.generation <= older.number ? *source.model : *reset.model;
        EXPECT_EQ(SectionBytes(*target.model, section), SectionBytes(expected, section))
            << "section of generation " << section.generation;
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, OlderFile, testing::ValuesIn(OlderIntoNewer()), NameOfPair);

// ---------------------------------------------------------------------------------------------
// Generation 8 and later: the short tail, the cuts refused, the lambda type of older files and
// the withdrawn injector types.

class FromGeneration8 : public testing::TestWithParam<TGeneration> {
protected:
    TBytes ScrambledFile(unsigned seed) {
        source = GetParam().make();
        Scramble(*source.model, GetParam().number, seed);
        return SavedSettings(source.Logic());
    }
    TSubject source;
};

TEST_P(FromGeneration8, TheLimitAndValveBytesMayBeMissingWhollyOrInPart) {
    const TBytes file = ScrambledFile(21);
    const TSubject reset = GetParam().make();
    Scramble(*reset.model, GetParam().number, 3);
    reset.Logic().ApplyFactoryDefaults();
    reset.model->Process();
    const TBytes head = SectionBytes(*source.model, SectionOf(7));
    const TBytes section = SectionBytes(*source.model, SectionOf(8));
    const TBytes resetTail = SectionBytes(*reset.model, SectionOf(8));
    const struct {
        const char* form;
        std::size_t missing;
        std::size_t fromFile; // of the four tail bytes (2200, 2201, 2202, 2205)
    } forms[] = {{"whole", 0, 4},
                 {"without the valve option", 1, 3},
                 {"without the rpm and the valve option", 2, 2},
                 {"the limit alone: taken as missing", 3, 0},
                 {"ending after the open-loop map", 4, 0}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        const TSubject target = GetParam().make();
        Scramble(*target.model, GetParam().number, 3);
        ASSERT_EQ(LoadInto(target.Logic(), Cut(file, form.missing)), TKontrolerVark_v2::kLoaded);
        target.model->Process();
        EXPECT_TRUE(target.LogicV7().GetSettingsFileProblemKey().empty());
        EXPECT_EQ(SectionBytes(*target.model, SectionOf(7)), head);
        TBytes expected(section.begin(), section.end() - 4);
        for (std::size_t i = 0; i < 4; ++i) {
            const TBytes& from = i < form.fromFile ? section : resetTail;
            expected.push_back(from[from.size() - 4 + i]);
        }
        EXPECT_EQ(SectionBytes(*target.model, SectionOf(8)), expected);
    }
}

TEST_P(FromGeneration8, AFileCutInsideACheckedPartIsRefusedAndChangesNothing) {
    const TBytes file = ScrambledFile(31);
    // Cuts counted from the end of the section: nothing of it, only the lambda threshold,
    // inside each piece of the pressure map and the anchors, at each flag, just before the
    // open-loop map and inside it.
    for (const std::size_t kept : {0, 1, 20, 27, 38, 39, 40, 41, 42, 45, 48, 49, 100, 142, 143, 200, 238}) {
        SCOPED_TRACE(kept);
        const TSubject target = GetParam().make();
        Scramble(*target.model, GetParam().number, 41);
        const TBytes before7 = SectionBytes(*target.model, SectionOf(7));
        const TBytes before8 = SectionBytes(*target.model, SectionOf(8));
        const std::uint8_t injector = RawByte(*target.model, 112);
        const std::uint8_t lambda = RawByte(*target.model, 120);
        EXPECT_EQ(LoadInto(target.Logic(), Cut(file, TKontrolerVark_v8::kSectionBytes - kept)),
                  TKontrolerVark_v2::kUnreadable);
        target.model->Process();
        EXPECT_EQ(target.LogicV7().GetSettingsFileProblemKey(), "90_V2") << "the reason shown";
        EXPECT_EQ(SectionBytes(*target.model, SectionOf(7)), before7);
        EXPECT_EQ(SectionBytes(*target.model, SectionOf(8)), before8);
        EXPECT_EQ(RawByte(*target.model, 112), injector);
        EXPECT_EQ(RawByte(*target.model, 120), lambda);
    }
}

// A file of version 7 with the lambda-probe type's byte set; the hardware of the identity.
TBytes Version7FileFor(const THardwareIdentityRecord& identity, std::uint8_t lambdaCode) {
    const RealLogicCreatorV7 creator;
    TVark_v7 source(nullptr, "");
    source.Initialize(nullptr);
    LogicOf(source).ApplyIdentityRecord(identity);
    source.GetHardParam(120)->SetByte(0, lambdaCode);
    source.Process();
    return SavedSettings(LogicOf(source));
}

TEST_P(FromGeneration8, AnOlderFileGetsTheWidebandLambdaTypeOnlyWhereTheHardwareOffersIt) {
    const struct {
        const char* hardware;
        THardwareIdentityRecord identity;
        bool offered;
    } cases[] = {{"variant 1", {2, 0, 0, 4}, true},
                 {"variant 2", {1, 0, 11, 4}, true},
                 {"variant 5", {8, 0, 0, 4}, false},
                 {"variant 0", {0, 0, 0, 0}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hardware);
        const TSubject target = GetParam().make();
        ASSERT_EQ(LoadInto(target.Logic(), Version7FileFor(c.identity, 1)), TKontrolerVark_v2::kLoaded);
        target.model->Process();
        ASSERT_EQ(target.Logic().GetVariantOfIdentity(c.identity), target.Logic().GetHardwareVariant());
        if (c.offered) {
            EXPECT_EQ(RawByte(*target.model, 120), 3) << "the code of the wideband type";
            EXPECT_DOUBLE_EQ(ScalarOf(*target.model, 120).GetValue(), 4.0);
        } else {
            EXPECT_EQ(RawByte(*target.model, 120), 1) << "as the file has it";
        }
    }
    // A file of the generation's own version keeps the type it holds.
    const TSubject own = GetParam().make();
    own.Logic().ApplyIdentityRecord({2, 0, 0, 4});
    own.model->GetHardParam(120)->SetByte(0, 1);
    own.model->Process();
    const TBytes file = SavedSettings(own.Logic());
    const TSubject target = GetParam().make();
    ASSERT_EQ(LoadInto(target.Logic(), file), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(RawByte(*target.model, 120), 1);
}

TEST_P(FromGeneration8, AWithdrawnInjectorTypeBecomesItsReplacementWithTheFilesTiming) {
    const struct {
        std::uint8_t code;
        std::uint8_t replacement;
    } cases[] = {{2, 0}, {4, 27}, {5, 27}, {10, 27}, {14, 27}, {3, 3}, {27, 27}};
    // From generation 9 on every type the controller is not offered becomes the placeholder.
    const std::uint8_t withdrawnTwo = GetParam().number >= 9 ? 27 : 0;
    // Timing bytes no injector preset gives.
    const std::pair<int, std::uint8_t> timing[] = {{111, 13}, {116, 29}, {119, 77}, {226, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.code});
        for (const bool older : {false, true}) {
            SCOPED_TRACE(older ? "a version-7 file" : "a file of the generation");
            TSubject file7OrOwn = older ? SubjectOf<TVark_v7, RealLogicCreatorV7>() : GetParam().make();
            file7OrOwn.model->GetHardParam(112)->SetByte(0, c.code);
            for (const auto& [number, raw] : timing) {
                file7OrOwn.model->GetHardParam(number)->SetByte(0, raw);
            }
            file7OrOwn.model->Process();
            const TBytes file = SavedSettings(file7OrOwn.Logic());

            const TSubject target = GetParam().make();
            ASSERT_EQ(LoadInto(target.Logic(), file), TKontrolerVark_v2::kLoaded);
            target.model->Process();
            const std::uint8_t replacement = c.code == 2 ? withdrawnTwo : c.replacement;
            EXPECT_EQ(RawByte(*target.model, 112), replacement);
            EXPECT_DOUBLE_EQ(ScalarOf(*target.model, 112).GetValue(), replacement);
            for (const auto& [number, raw] : timing) {
                EXPECT_EQ(RawByte(*target.model, number), raw) << number;
            }
        }
    }
}

TEST_P(FromGeneration8, TheImageBytesOfTheGenerationSevenSparesGoToTheirGenerationEightSettings) {
    // Bytes 1394 and 1400 to 1403 filled the spares in generation 7; from generation 8 on the
    // spares keep what they hold, also through a file.
    const std::pair<int, std::uint8_t> spares[] = {{1322, 0xA1}, {1350, 0xA2}, {1351, 0xA3}, {1352, 0xA4}, {1353, 0xA5}};
    const std::pair<int, std::uint8_t> owners[] = {{823, 0x31}, {1402, 0x5A}, {2200, 0x14}, {2201, 0x3C}, {2202, 0x1E}};
    source = GetParam().make();
    for (const auto& [number, raw] : spares) {
        source.model->GetHardParam(number)->SetByte(0, raw);
    }
    TBytes image(kSettingsImageLengthV8, 0);
    image[1394] = owners[0].second;
    for (std::size_t i = 1; i < std::size(owners); ++i) {
        image[1399 + i] = owners[i].second;
    }
    ASSERT_TRUE(source.model->DecodeSettingsImage(image));
    source.model->Process();
    for (const auto& [number, raw] : spares) {
        EXPECT_EQ(RawByte(*source.model, number), raw) << number;
    }
    for (const auto& [number, raw] : owners) {
        EXPECT_EQ(RawByte(*source.model, number), raw) << number;
    }

    const TBytes file = SavedSettings(source.Logic());
    const TSubject target = GetParam().make();
    ASSERT_EQ(LoadInto(target.Logic(), file), TKontrolerVark_v2::kLoaded);
    target.model->Process();
    for (const auto& [number, raw] : spares) {
        if (number != 1322) { // a file carries 0 in its place
            EXPECT_EQ(RawByte(*target.model, number), raw) << number;
        }
    }
    EXPECT_NE(RawByte(*target.model, 1322), owners[0].second);
    for (const auto& [number, raw] : owners) {
        EXPECT_EQ(RawByte(*target.model, number), raw) << number;
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, FromGeneration8, testing::ValuesIn(GenerationsFrom(8)), NameOf);

// ---------------------------------------------------------------------------------------------
// Against a simulated generation-8 controller: what a loaded file sends, and that a file cut
// short sends nothing.

using later_generations::AllSettingsWrites;

constexpr std::size_t kInjectorTypeOffset = 363;
constexpr std::size_t kPressureMapOffset = 1429;

class LoadingIntoGeneration8 : public ConnectedV2On<WalkingClock, TVark_v8, 8> {
protected:
    void SetUp() override {
        ConnectAndRecord();
        Logic().AllowWriting();
        done.Attach(Logic().OnSettingsUploaded);
        failed.Attach(Logic().OnSettingsUploadFailed);
    }
    // A file of this controller's hardware from a model of the generation, its injector type
    // and pressure map set.
    template <class TModel, class TCreator> TBytes FileOf(std::uint8_t injectorType, std::uint8_t mapByte) {
        const TCreator sourceCreator;
        TModel source(nullptr, "");
        source.Initialize(nullptr);
        (void)source.DecodeSettingsImage(sim.Image());
        source.GetHardParam(112)->SetByte(0, injectorType);
        source.GetHardParam(111)->SetByte(0, 13);
        if (source.GetHardParam(1216) != nullptr) {
            for (unsigned i = 0; i < 126; ++i) {
                source.GetHardParam(1216)->SetByte(i, mapByte);
            }
        }
        source.Process();
        return SavedSettings(LogicOf(source));
    }
    std::int32_t Load(const TBytes& file) {
        port->ClearLog();
        sim.ClearRequests();
        return LoadInto(Logic(), file);
    }
    [[nodiscard]] const TKontrolerVark_v8& LogicV8() const {
        return dynamic_cast<const TKontrolerVark_v8&>(Logic());
    }

    RealLogicCreatorV7 creatorV7;
    RealLogicCreatorV8 creatorV8;
    EventCount done;
    EventCount failed;
};

TEST_F(LoadingIntoGeneration8, AFileCutInsideItsSectionSendsNothingAndChangesNothing) {
    const TBytes file = FileOf<TVark_v8, RealLogicCreatorV8>(3, 0x45);
    ASSERT_NE(sim.ImageByte(kPressureMapOffset), 0x45);
    const TBytes controller = sim.Settings();
    const TBytes before = SectionBytes(*model, SectionOf(8));
    for (const std::size_t kept : {0, 100, 200}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(Load(Cut(file, TKontrolerVark_v8::kSectionBytes - kept)), TKontrolerVark_v2::kUnreadable);
        RunUntilIdle();
        EXPECT_EQ(LogicV8().GetSettingsFileProblemKey(), "90_V2");
        EXPECT_EQ(FramesOfCommand(0x26), 0) << "no reset to factory settings";
        for (const std::uint8_t write : {0x1A, 79, 91, 92, 115, 120}) {
            EXPECT_EQ(FramesOfCommand(write), 0) << int{write};
        }
        EXPECT_EQ(sim.Settings(), controller);
        EXPECT_EQ(SectionBytes(*model, SectionOf(8)), before);
        EXPECT_FALSE(Logic().IsSettingsUploadPending());
        EXPECT_EQ(done.count + failed.count, 0);
    }
    // The whole file then loads and arrives.
    ASSERT_EQ(Load(file), TKontrolerVark_v2::kLoaded);
    RunUntilIdle();
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(sim.ImageByte(kPressureMapOffset), 0x45);
}

TEST_F(LoadingIntoGeneration8, AWithdrawnInjectorTypeGoesOutAsItsReplacementWithTheRestOfTheFile) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "a version-7 file" : "a version-8 file");
        const TBytes file =
            older ? FileOf<TVark_v7, RealLogicCreatorV7>(4, 0) : FileOf<TVark_v8, RealLogicCreatorV8>(4, 0);
        ASSERT_EQ(Load(file), TKontrolerVark_v2::kLoaded);
        RunUntilIdle();
        EXPECT_EQ(done.count, older ? 2 : 1);
        EXPECT_EQ(FramesOfCommand(0x0E), 0) << "no injector-type write of its own, so no presets";
        const std::vector<TBytes> writes = AllSettingsWrites(sim);
        ASSERT_EQ(writes.size(), 1U);
        EXPECT_EQ(writes[0].at(kInjectorTypeOffset - SimulatedVarkV2::kSettingsStart), 27);
        EXPECT_EQ(sim.ImageByte(kInjectorTypeOffset), 27);
        EXPECT_EQ(RawByte(*model, 111), 13) << "the file's timing";
        EXPECT_EQ(sim.ImageByte(kInjectorTypeOffset - 1), 13);
    }
}

TEST_F(LoadingIntoGeneration8, AVersion7FileSendsTheWidebandLambdaTypeWithTheRestOfTheFile) {
    ASSERT_TRUE(LogicV8().GetModelV8() != nullptr);
    const std::uint8_t variant = Logic().GetHardwareVariant();
    const bool offered =
        variant == 1 || variant == 2 || variant == 3 || variant == 4 || variant == 6 || variant == 7;
    ASSERT_TRUE(offered) << "the simulated controller's variant " << int{variant};
    ASSERT_NE(sim.ImageByte(image::kLambdaType), 3);
    ASSERT_EQ(Load(FileOf<TVark_v7, RealLogicCreatorV7>(3, 0)), TKontrolerVark_v2::kLoaded);
    RunUntilIdle();
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(FramesOfCommand(0x39), 0) << "no lambda-type write of its own";
    const std::vector<TBytes> writes = AllSettingsWrites(sim);
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_EQ(writes[0].at(image::kLambdaType - SimulatedVarkV2::kSettingsStart), 3);
    EXPECT_EQ(sim.ImageByte(image::kLambdaType), 3);
    EXPECT_DOUBLE_EQ(Par(120).GetValue(), 4.0);
}

} // namespace
