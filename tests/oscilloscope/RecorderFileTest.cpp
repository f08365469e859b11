// Recorder files: the header that names the controller, the record geometry, decoding records
// into the controller's model, and the files the reader refuses or leaves to another reader.

#include "RecordingRig.h"
#include "TAKontrolerVark_v2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCzytnikPlikuRejestratora.h"
#include "TInicjalizatorWersji.h"
#include "TModelFactoryTable.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVark_v7.h"
#include "UnreadableFiles.h"

#include <gmock/gmock.h>

#include <functional>

namespace osctest {
namespace {

// Recorder files, taken from fixtures or built by editing a fixture's bytes, go through the
// reader's Open, and the outcome is checked in three places: Open's return value, the message
// boxes and the layout. Open tells whether the file was taken as a recorder file, so a refused one
// can still give true, with a box and no layout. After success the layout decodes one record at a
// time into a single model, and values are read from that model after each ReadRecord. Records
// start at offset 41, which the offset arithmetic in the tests builds on.
constexpr std::size_t kHeader = 41;
// These four are parameter numbers, looked up in the model through Value().
constexpr int kEngineSpeed = 1030;
constexpr int kEngineLoad = 719;
constexpr int kAdaptationOn = 720;
constexpr int kMapAdaptation3d = 1232;

// Reads one scalar by its number from whatever the model holds now, so the result depends on the
// last ReadRecord. The function returns a double, which rules out the ASSERT macros; a missing
// parameter is therefore recorded as a failure and -1.0 returned, and the test runs on.
double Value(TVark_v2& model, int number) {
    TAVirtualVarkScalarParam* parameter = nullptr;
    if (!model.GetScalarParam(number, parameter) || parameter == nullptr) {
        ADD_FAILURE() << "no parameter " << number;
        return -1.0;
    }
    return parameter->GetValue();
}

// GoogleTest builds a new fixture object for each test, so a test may change gen2 or gen7 in place
// without affecting the others.
class RecorderFile : public RecordingRig {
protected:
    void SetUp() override {
        RecordingRig::SetUp();
        InstallLogicCreators();
    }

    // Every call with the default name overwrites the same file.rej, so a loop of cases has one
    // file at a time.
    std::string Write(const Bytes& bytes, const std::string& name = "file.rej") {
        WriteFile(Path(name), bytes);
        return Path(name);
    }
    // Gives null both when the reader has no layout and when the layout is of another type. Tests
    // ask again after each Open instead of keeping a pointer from an earlier one.
    [[nodiscard]] TStrukturaPlikuRejestratora_v1_0* Layout() const {
        return dynamic_cast<TStrukturaPlikuRejestratora_v1_0*>(reader.GetLayout());
    }

    // Declared before the reader, which is given its address: members are destroyed in reverse
    // order, so the reader goes first.
    TInicjalizatorWersji initialiser;
    // The two functions supply the texts expected in the boxes: the first appears in message 581,
    // the second in message 582.
    TCzytnikPlikuRejestratora reader{
        {&initialiser, [] { return std::string("www.zemo.test"); }, [] { return std::string("Zemo gas"); }}};
    /// A generation-2 controller of firmware 2.5, three records (engine speed 2550, 2650,
    /// 2750) and 50 bytes after them.
    Bytes gen2 = ReadFile(Fixture("recorder_gen2.rej"));
    /// A generation-7 controller of firmware 7.12 and three records (engine speed 2550, 2650,
    /// 2750; engine load 40, 41, 42).
    Bytes gen7 = ReadFile(Fixture("recorder_gen7.rej"));
};

TEST_F(RecorderFile, AGenerationTwoFileDecodesEachRecordIntoItsModel) {
    ASSERT_TRUE(reader.Open(Fixture("recorder_gen2.rej")));
    EXPECT_TRUE(Boxes().empty());
    TStrukturaPlikuRejestratora_v1_0* layout = Layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->FileName, Fixture("recorder_gen2.rej"));
    EXPECT_THAT(layout->IdentificationBytes, ::testing::ElementsAre(9, 8, 7, 6, 5, 4));
    EXPECT_EQ(layout->HeaderSize, kHeader);
    EXPECT_EQ(layout->GetRecordSize(), 73u);
    // The 50 bytes after the third record are fewer than the 73 of a record, so they make no
    // fourth one.
    EXPECT_EQ(layout->GetRecordCount(), 3u);

    const std::shared_ptr<TVark_v2> model = layout->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetPort(), nullptr);
    ASSERT_NE(model->GetControllerLogic(), nullptr);
    EXPECT_EQ(layout->Description, "[580]  \"recorder_gen2.rej\"  " +
                                       model->GetControllerLogic()->GetVariantName() + " [1010_4] 2.5");

    // Reading out of order shows that a record is found by its index, not by the previous read.
    // Ending on index 1 leaves 2550 + 100 = 2650 in the model.
    for (const std::uint32_t index : {2U, 0U, 1U}) {
        ASSERT_TRUE(layout->ReadRecord(index));
        EXPECT_DOUBLE_EQ(Value(*model, kEngineSpeed), 2550.0 + 100.0 * index);
    }
    EXPECT_FALSE(layout->ReadRecord(3));
    // A refused read leaves the values of the last decoded record in place.
    EXPECT_DOUBLE_EQ(Value(*model, kEngineSpeed), 2650.0);
}

TEST_F(RecorderFile, AGenerationSevenFileDecodesIntoAGenerationSevenModel) {
    ASSERT_TRUE(reader.Open(Fixture("recorder_gen7.rej")));
    EXPECT_TRUE(Boxes().empty());
    TStrukturaPlikuRejestratora_v1_0* layout = Layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetRecordSize(), 85u);
    EXPECT_EQ(layout->GetRecordCount(), 3u);
    const std::shared_ptr<TVark_v2> model = layout->GetModel();
    // GetModel() returns a pointer to the generation-2 class, so the cast is what shows that the
    // object really is a generation-7 model.
    ASSERT_NE(dynamic_cast<TVark_v7*>(model.get()), nullptr);
    EXPECT_EQ(model->GetPort(), nullptr);
    EXPECT_EQ(layout->Description, "[580]  \"recorder_gen7.rej\"  " +
                                       model->GetControllerLogic()->GetVariantName() + " [1010_4] 7.12");
    // The 3D-map adaptation is shown as switched on, so that its signals are drawn.
    EXPECT_DOUBLE_EQ(Value(*model, kMapAdaptation3d), 1.0);

    for (const std::uint32_t index : {0U, 2U, 1U}) {
        ASSERT_TRUE(layout->ReadRecord(index));
        EXPECT_DOUBLE_EQ(Value(*model, kEngineSpeed), 2550.0 + 100.0 * index);
        EXPECT_DOUBLE_EQ(Value(*model, kEngineLoad), 40.0 + index);
    }
    EXPECT_FALSE(layout->ReadRecord(3));
}

TEST_F(RecorderFile, AGenerationFourFileHasLongerRecordsAndItsAdaptationShown) {
    ASSERT_TRUE(reader.Open(Fixture("recorder_gen4.rej")));
    TStrukturaPlikuRejestratora_v1_0* layout = Layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetRecordSize(), 86u);
    EXPECT_EQ(layout->GetRecordCount(), 2u);
    EXPECT_THAT(layout->Description, ::testing::EndsWith(" [1010_4] 4.3"));
    TVark_v2& model = *layout->GetModel();
    // Checked before any record is read, so the value comes from opening the file and not from a
    // record.
    EXPECT_DOUBLE_EQ(Value(model, kAdaptationOn), 1.0);

    for (const std::uint32_t index : {0U, 1U}) {
        ASSERT_TRUE(layout->ReadRecord(index));
        EXPECT_DOUBLE_EQ(Value(model, kEngineSpeed), 3000.0 + 100.0 * index);
        EXPECT_DOUBLE_EQ(Value(model, kEngineLoad), 40.0 + index);
    }
}

// A file of the generation of `row` whose first record says it is `length` bytes long: three
// records of that length and one cut short.
Bytes FileOfGeneration(const Bytes& header, const TModelFactoryRow& row, std::size_t length) {
    // Only the header is taken from the given file; the major version at byte 29 is then replaced
    // and the minor one kept, which is why the descriptions end in ".5" for every generation.
    Bytes bytes(header.begin(), header.begin() + kHeader);
    bytes[29] = static_cast<std::uint8_t>(row.majorVersion);
    for (int k = 0; k < 3; ++k) {
        Bytes record(length, 0);
        record[0] = 0xF0;
        // The length is stored high byte first: 73 becomes 0, 73 and 300 becomes 1, 44. Four bytes
        // are set in each record, so length must be at least 4.
        record[1] = static_cast<std::uint8_t>(length >> 8U);
        record[2] = static_cast<std::uint8_t>(length);
        record[3] = 1;
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // The cut record is one byte short, the closest a tail can come to counting. With length 73
    // there are 3 * 73 + 72 = 291 bytes after the header, and 291 / 73 gives 3 whole records.
    bytes.resize(bytes.size() + length - 1);
    return bytes;
}

// Takes the expected length from a model built by the table row itself, with no port, so the tests
// follow the table without a list of lengths of their own. The probe is dropped on return.
std::size_t LiveAnswerLength(const TModelFactoryRow& row) {
    const std::unique_ptr<TVark_v2> probe = row.construct(nullptr, "");
    return static_cast<std::size_t>(probe->GetLiveDataPacket()->GetAnswerLength());
}

TEST_F(RecorderFile, EveryGenerationBuiltReadsRecordsOfItsOwnAnswerLength) {
    for (const TModelFactoryRow& row : ModelFactoryTable()) {
        SCOPED_TRACE("generation " + std::to_string(row.majorVersion));
        const std::size_t length = LiveAnswerLength(row);
        // The same reader opens each file with no Close in between, so every Open has to replace
        // the state left by the previous one.
        ASSERT_TRUE(reader.Open(Write(FileOfGeneration(gen2, row, length))));
        ASSERT_NE(Layout(), nullptr);
        EXPECT_EQ(Layout()->GetRecordSize(), length);
        EXPECT_EQ(Layout()->GetRecordCount(), 3u);
        EXPECT_THAT(Layout()->Description,
                    ::testing::EndsWith(" " + std::to_string(row.majorVersion) + ".5"));
        EXPECT_TRUE(Layout()->ReadRecord(2));
        EXPECT_FALSE(Layout()->ReadRecord(3));
    }
    // The boxes are not cleared in the loop, so this covers all generations at once.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RecorderFile, EveryGenerationRefusesRecordsShorterThanItsLiveAnswer) {
    for (const TModelFactoryRow& row : ModelFactoryTable()) {
        const std::size_t length = LiveAnswerLength(row);
        // One byte too few tests the limit itself. Five is a very short record, yet one byte
        // longer than the 4 refused in RecordShorterThanAFrame.
        for (const std::size_t shorter : {length - 1, std::size_t{5}}) {
            SCOPED_TRACE("generation " + std::to_string(row.majorVersion) + ", records of " +
                         std::to_string(shorter) + " bytes");
            // Boxes pile up over the passes; without clearing, the comparison with exactly one box
            // would fail from the second pass on.
            presenter->boxes.clear();
            EXPECT_TRUE(reader.Open(Write(FileOfGeneration(gen2, row, shorter))));
            EXPECT_EQ(reader.GetLayout(), nullptr);
            EXPECT_EQ(Boxes(), (std::vector<Shown>{{"[581 www.zemo.test]", false}}));
        }
    }
}

TEST_F(RecorderFile, ARecordIsDecodedWithoutCheckingItsSum) {
    // The last byte of the second record: 41 for the header, 73 for record 0, then offset 72
    // within record 1, which is byte 186.
    gen2[kHeader + 73 + 72] ^= 0xFF;
    ASSERT_TRUE(reader.Open(Write(gen2)));
    ASSERT_TRUE(Layout()->ReadRecord(1));
    EXPECT_DOUBLE_EQ(Value(*Layout()->GetModel(), kEngineSpeed), 2650.0);
}

// The records are longer than the 73 bytes of the generation-2 fixture, and their length needs
// both bytes: 1 * 256 + 44 = 300. Using the low byte alone would give 44 and a wrong stride.
TEST_F(RecorderFile, TheFirstRecordGivesTheRecordSizeOfCountAndStride) {
    // Bytes 1 and 2 of the first record: 1, 44 = 300 bytes.
    Bytes bytes(gen2.begin(), gen2.begin() + kHeader);
    for (int k = 0; k < 2; ++k) {
        Bytes record(300, 0);
        record[0] = 0xF0;
        record[1] = 1;
        record[2] = 44;
        record[3] = 1;
        // The payload starts after the 4 leading bytes, and its byte 38 carries the engine speed
        // in hundreds: record 1 holds 31, read back as 3100.
        record[4 + 38] = static_cast<std::uint8_t>(30 + k);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.resize(bytes.size() + 299);
    ASSERT_TRUE(reader.Open(Write(bytes)));
    ASSERT_NE(Layout(), nullptr);
    EXPECT_EQ(Layout()->GetRecordCount(), 2u);
    ASSERT_TRUE(Layout()->ReadRecord(1));
    EXPECT_DOUBLE_EQ(Value(*Layout()->GetModel(), kEngineSpeed), 3100.0);
}

TEST_F(RecorderFile, AFileWithoutRecordsHasNone) {
    // The file ends exactly where the first record would begin, which is accepted. Two bytes more
    // and it counts as cut, as in CutInsideTheFirstRecordLength.
    ASSERT_TRUE(reader.Open(Write(Bytes(gen7.begin(), gen7.begin() + kHeader))));
    EXPECT_TRUE(Boxes().empty());
    ASSERT_NE(Layout(), nullptr);
    EXPECT_EQ(Layout()->GetRecordCount(), 0u);
    // With no first record the header size stays 0, not 41.
    EXPECT_EQ(Layout()->HeaderSize, 0u);
    EXPECT_FALSE(Layout()->ReadRecord(0));
}

// One edit of the generation-7 file and what it must lead to. recorderFile is the expected result
// of Open: true for a file recognised but refused, false for one left to another reader or cut
// short. The name becomes part of the test name, so it has to be unique and made of letters and
// digits.
struct HeaderCase {
    const char* name;
    std::function<void(Bytes&)> change;
    bool recorderFile;
    std::vector<Shown> boxes;
};

class RecorderHeaders : public RecorderFile, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(RecorderHeaders, RefuseWithTheirMessageAndNoLayout) {
    Bytes bytes = gen7;
    GetParam().change(bytes);
    EXPECT_EQ(reader.Open(Write(bytes)), GetParam().recorderFile);
    EXPECT_EQ(Boxes(), GetParam().boxes);
    // Holds for every case, whatever Open returned.
    EXPECT_EQ(reader.GetLayout(), nullptr);
}

const Shown kNewerProgram{"[581 www.zemo.test]", false};

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Bytes 17 and 18 are the recorder version, 25 to 29 belong to the settings answer with the major
// version last, and 42 and 43 are the length of the first record (41 + 1 and 41 + 2). A cut to 43
// bytes thus keeps only the first length byte. Files that fail on the magic give no box, while cut
// ones give a box and still return false. The text file differs from the magic only after a long
// common beginning.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderHeaders,
    ::testing::Values(
        HeaderCase{
            "OlderRecorder", [](Bytes& b) { b[17] = 0, b[18] = 7; }, true, {{"[582 Zemo gas]", false}}},
        HeaderCase{"VersionOneOne", [](Bytes& b) { b[18] = 1; }, true, {kNewerProgram}},
        HeaderCase{"VersionTwo", [](Bytes& b) { b[17] = 2; }, true, {kNewerProgram}},
        HeaderCase{"NotASettingsAnswer", [](Bytes& b) { b[25] = 0xF1; }, true, {kNewerProgram}},
        HeaderCase{"AnotherCommand", [](Bytes& b) { b[28] = 8; }, true, {kNewerProgram}},
        HeaderCase{"NewerProtocol", [](Bytes& b) { b[29] = 11; }, true, {kNewerProgram}},
        HeaderCase{"ProtocolWithoutModel", [](Bytes& b) { b[29] = 1; }, true, {kNewerProgram}},
        HeaderCase{"RecordShorterThanAFrame", [](Bytes& b) { b[42] = 0, b[43] = 4; }, true, {kNewerProgram}},
        HeaderCase{"CutInsideTheFirstRecordLength",
                   [](Bytes& b) { b.resize(kHeader + 2); },
                   false,
                   {{"Stream read error", true}}},
        HeaderCase{"CutInsideTheIdentification",
                   [](Bytes& b) { b.resize(30); },
                   false,
                   {{"Stream read error", true}}},
        HeaderCase{"ShorterThanTheMagic", [](Bytes& b) { b.resize(16); }, false, {}},
        HeaderCase{"AnotherMagic", [](Bytes& b) { b[0] = 'p'; }, false, {}},
        HeaderCase{
            "ATextFile", [](Bytes& b) { b = Text("Plik rejestratorb, not a recorder file\n"); }, false, {}},
        HeaderCase{"ARecording", [](Bytes& b) { b = ReadFile(Fixture("v14_cut_third.osc")); }, false, {}}),
    [](const ::testing::TestParamInfo<HeaderCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(RecorderFile, AMissingFileIsNotARecorderFile) {
    EXPECT_FALSE(reader.Open(Path("missing.rej")));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RecorderFile, AnythingButARegularFileWithinTheStreamsBoundIsNotARecorderFile) {
    // Left to the oscilloscope-file reader, which names the reason.
    const UnreadableFiles files(INT32_MAX, ".rej");
    // Each case must be turned down without a box, and without waiting for data that never comes;
    // the check after the loop covers the waiting for all of them.
    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(reader.Open(c.path));
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(files.Rescued()) << "the reader waited on the pipe";
}

TEST_F(RecorderFile, ACopyIsByteForByteAndARefusedOneLeavesTheTarget) {
    ASSERT_TRUE(reader.Open(Fixture("recorder_gen2.rej")));
    ASSERT_TRUE(Layout()->SaveCopyToFile(Path("copy.rej")));
    // The comparison takes in the 50 bytes after the last record, so the copy is of the whole file
    // and not just of header and records.
    EXPECT_EQ(ReadFile(Path("copy.rej")), gen2);

    // The single byte 7 serves as a marker: had the refused copy emptied or begun to write the
    // target, it would be gone.
    WriteFile(Path("locked.rej"), {7});
    std::filesystem::permissions(Path("locked.rej"), std::filesystem::perms::owner_read);
    EXPECT_FALSE(Layout()->SaveCopyToFile(Path("locked.rej")));
    EXPECT_EQ(ReadFile(Path("locked.rej")), Bytes{7});
    // Reading goes on after a copy.
    ASSERT_TRUE(Layout()->ReadRecord(1));
    EXPECT_DOUBLE_EQ(Value(*Layout()->GetModel(), kEngineSpeed), 2650.0);
}

TEST_F(RecorderFile, AClosedFileReadsNoMoreRecords) {
    ASSERT_TRUE(reader.Open(Fixture("recorder_gen2.rej")));
    reader.Close();
    // Close keeps the layout object but ends its reading, so code still holding the layout gets
    // false from ReadRecord, even for an index that exists.
    ASSERT_NE(Layout(), nullptr);
    EXPECT_FALSE(Layout()->ReadRecord(0));
}

} // namespace
} // namespace osctest
