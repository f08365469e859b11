// The code table over a byte, the two-byte decimal converter, and the choice converters
// that add texts to a code table: one object that is the numeric parameter and its list.

#include "Exception.h"
#include "InMemoryPort.h"
#include "ParamsTestDoubles.h"
#include "TVVPar_template1BitStringParam.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVPar_template1ByteCustomStringParam.h"
#include "TVVPar_template2ByteBCDParam.h"
#include "TVVPar_templateListaBledowString.h"
#include "TVVPar_templateMultiBitStringParam.h"
#include "TVirtVarkLangTranslator.h"
#include "TVirtualVarkBase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using Values = std::vector<double>;

// BeginCycle comes first so that IsChanged speaks of this cycle and not of an earlier one.
void Cycle(TVirtualVarkScalarParam& param) {
    param.BeginCycle();
    param.DecodeBytes();
}

// An answer from the controller (any write confirmed first, so nothing is locked).
void Answer(TVirtualVarkScalarParam& param, const std::vector<std::uint8_t>& bytes) {
    param.ClearPending();
    for (unsigned i = 0; i < bytes.size(); ++i) {
        param.SetByte(i, bytes[i]);
    }
    Cycle(param);
}

class ConverterTest : public testing::Test {
protected:
    // Counts requests from this call on, so what the test did to the parameter before stays out.
    // The counter is shared: two parameters counted in one test add to the same number.
    void Count(TVirtualVarkScalarParam& param) { param.OnTransferRequested.Add(&transfers, &Counter::Hit); }

    TVirtualVarkTransmissionQueue queue;
    // The packet takes the queue's address, so the queue has to be declared above it.
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    Counter transfers;
};

// The cylinder-count table: codes 0 ... 6 stand for 1, 2, 3, 4, 5, 6 and 8 cylinders.
class ByteCodeTableTest : public ConverterTest {
protected:
    // Code 6 stands for 8, so the value 7 has no code. The first code added supplies the default,
    // here 1.0, which the tests rely on.
    void SetUp() override {
        const std::vector<std::pair<std::int8_t, double>> entries = {{0, 1}, {1, 2}, {2, 3}, {3, 4},
                                                                     {4, 5}, {5, 6}, {6, 8}};
        for (const auto& [code, value] : entries) {
            table.AddCode(code, value);
        }
        Count(table);
        table.OnUnknownCode.Add(&unknown, &Counter::Hit);
    }

    TVVPar_template1ByteCustomParam table{packet};
    Counter unknown;
};

TEST_F(ByteCodeTableTest, EveryByteDecodesByTheTableOrToTheDefault) {
    const std::map<int, double> known = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 8}};
    // Bytes from 128 up are negative when seen as the table's signed codes, so the loop also
    // checks that none of them is taken for a code from 0 to 6.
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // The counter runs through the whole loop; the difference per byte shows one event for an
        // unknown code and none for a known one.
        const int unknownBefore = unknown.count;
        Answer(table, {static_cast<std::uint8_t>(byte)});
        const auto it = known.find(byte);
        EXPECT_EQ(table.GetValue(), it != known.end() ? it->second : 1.0) << "1.0: the first code's value";
        EXPECT_EQ(unknown.count - unknownBefore, it != known.end() ? 0 : 1);
        // Bytes 7 and 8 both show 1.0, yet IsChanged is true for each: it follows the new byte,
        // not a different value.
        EXPECT_TRUE(table.IsChanged());
        EXPECT_EQ(table.GetByte(0), byte) << "write default is off: the code stays";
    }
    EXPECT_EQ(transfers.count, 0);
    EXPECT_EQ(table.GetClassName(), "TVVPar_template1ByteCustomParam");
}

TEST_F(ByteCodeTableTest, WritesOnlyValuesTheTableHas) {
    table.SetValue(8.0);
    EXPECT_EQ(table.GetByte(0), 6);
    EXPECT_EQ(table.GetValue(), 8.0);
    EXPECT_EQ(transfers.count, 1);
    EXPECT_TRUE(queue.Contains(packet.get()));
    // Confirms the write; with the queue emptied as well, the checks after the refusals cannot
    // pass or fail on this earlier write.
    Answer(table, {6});
    queue.ClearAll();

    // No entry: nothing is written, locked or sent.
    for (const double refused : {7.0, 0.0, 100.0, std::numeric_limits<double>::quiet_NaN()}) {
        table.SetValue(refused);
        // Index 1 does not exist, yet nothing is thrown: a value without an entry ends the call
        // before the index matters. With the known value 2.0 the same index throws further down.
        table.SetValueAt(1, refused);
    }
    EXPECT_EQ(table.GetValue(), 8.0);
    EXPECT_EQ(table.GetByte(0), 6);
    EXPECT_EQ(transfers.count, 1);
    EXPECT_FALSE(table.IsWritePending());
    EXPECT_FALSE(queue.Contains(packet.get()));

    EXPECT_THROW(table.SetValueAt(1, 2.0), std::out_of_range);
    EXPECT_EQ(transfers.count, 1);

    // No steps and no scale.
    table.StepUp();
    table.StepDown();
    EXPECT_EQ(transfers.count, 1);
    EXPECT_EQ(table.GetResolution(), 1.0);
}

TEST_F(ByteCodeTableTest, WriteDefaultReplacesAnUnknownCodeInTheController) {
    table.SetWriteDefault(true);
    // Code 9 is unknown, so the default 1.0 is shown. Its code, 0, then replaces the 9 and one
    // transfer is requested.
    Answer(table, {9});
    EXPECT_EQ(unknown.count, 1);
    EXPECT_EQ(table.GetValue(), 1.0);
    EXPECT_EQ(table.GetByte(0), 0) << "the default's code";
    EXPECT_EQ(transfers.count, 1);
    EXPECT_TRUE(queue.Contains(packet.get()));

    // The generation-2 cylinder count: default 4 (code 3), written back.
    TVVPar_template1ByteCustomParam count(packet);
    for (std::int8_t code = 0; code < 4; ++code) {
        count.AddCode(code, code + 1);
    }
    // The first code had made 1 the default; this call overrides it, so byte 7 shows 4 and is
    // replaced by code 3.
    count.SetDefaultValue(4);
    count.SetWriteDefault(true);
    Answer(count, {7});
    EXPECT_EQ(count.GetValue(), 4.0);
    EXPECT_EQ(count.GetByte(0), 3);
    EXPECT_TRUE(count.IsTransferPending());
}

// Where the code table over bits shows the default, the byte table keeps its value.
TEST_F(ByteCodeTableTest, WithoutADefaultAnUnknownCodeKeepsTheValue) {
    // Without a first code there is no default, so write default has nothing to write. The event
    // and IsChanged still report the new byte.
    TVVPar_template1ByteCustomParam empty(packet);
    empty.SetWriteDefault(true);
    empty.OnUnknownCode.Add(&unknown, &Counter::Hit);
    Answer(empty, {9});
    EXPECT_EQ(empty.GetValue(), 0.0) << "never filled: not -1.0";
    EXPECT_EQ(unknown.count, 1);
    EXPECT_TRUE(empty.IsChanged());
    EXPECT_FALSE(empty.IsTransferPending());

    // A cleared table drops the default: the last known value stays.
    Answer(table, {6});
    // Clearing removes the entries and the default but not the value: 8.0 from code 6 stays when
    // code 2 finds no entry.
    table.ClearCodes();
    table.SetWriteDefault(true);
    Answer(table, {2});
    EXPECT_EQ(table.GetValue(), 8.0);
    EXPECT_EQ(transfers.count, 0);
    table.AddCode(2, 3.0);
    // The byte is still 2, so without this mark the next cycle would not decode it and the new
    // entry would go unused.
    table.MarkChanged();
    Cycle(table);
    EXPECT_EQ(table.GetValue(), 3.0);
}

TEST_F(ByteCodeTableTest, RemovingTheDefaultsValueKeepsTheDefault) {
    table.SetWriteDefault(true);
    // Code 0 was also the source of the default. Its entry goes but the default stays, so byte 0
    // becomes an unknown code that shows 1.0.
    table.RemoveValue(1.0);
    table.RemoveValue(42.0); // none: nothing
    Answer(table, {0});
    EXPECT_EQ(table.GetValue(), 1.0) << "code 0 is gone, the removed value still shows";
    EXPECT_EQ(table.GetByte(0), 0);
    EXPECT_EQ(transfers.count, 0) << "the default has no code to write";
    EXPECT_EQ(unknown.count, 1);
}

// A subscriber may complete the table; the code it adds keeps the value until the next
// decode.
TEST_F(ByteCodeTableTest, ACodeAddedByTheUnknownCodeSubscriber) {
    // Subscribing takes an object and a member function, hence this small struct. It changes the
    // table in the middle of the decode that fires the event.
    struct Completer {
        TVVPar_template1ByteCustomParam* table;
        void Add() { table->AddCode(9, 12.0); }
    } completer{&table};
    table.OnUnknownCode.Add(&completer, &Completer::Add);
    table.SetWriteDefault(true);
    Answer(table, {4});
    // The decode does not look the new code up again, but it does not fall back to the default
    // either: 5.0 stays and the 9 is not overwritten.
    Answer(table, {9});
    EXPECT_EQ(table.GetValue(), 5.0) << "not the default 1.0";
    EXPECT_EQ(transfers.count, 0);
    table.MarkChanged();
    Cycle(table);
    EXPECT_EQ(table.GetValue(), 12.0);
}

// The generation-2 sensor types: codes 0 ... 7, write default on, and an unknown code must
// change nothing, although the first code supplied a default.
TEST_F(ByteCodeTableTest, KeepValueOnUnknownCode) {
    TVVPar_template1ByteCustomParam sensor(packet);
    for (std::int8_t code = 0; code < 8; ++code) {
        sensor.AddCode(code, code);
    }
    sensor.SetWriteDefault(true);
    // With both options on, keeping the value wins. Otherwise the default 0, taken from the first
    // code, would be shown and written over the unknown code.
    sensor.SetKeepValueOnUnknownCode(true);
    sensor.OnUnknownCode.Add(&unknown, &Counter::Hit);
    Count(sensor);
    Answer(sensor, {5});
    ASSERT_EQ(sensor.GetValue(), 5.0);

    Answer(sensor, {9});
    EXPECT_EQ(unknown.count, 1) << "still reported";
    EXPECT_EQ(sensor.GetValue(), 5.0);
    EXPECT_TRUE(sensor.IsChanged());
    EXPECT_EQ(sensor.GetByte(0), 9);
    EXPECT_EQ(transfers.count, 0);
    EXPECT_FALSE(queue.Contains(packet.get()));
    // The held 5.0 has a code, so an encoding could replace the 9. It does not, because no local
    // write has taken place.
    sensor.EncodeValues();
    EXPECT_EQ(sensor.GetByte(0), 9) << "the controller's code is not overwritten";

    // The option travels with the settings.
    TVVPar_template1ByteCustomParam copy(packet);
    copy.CopySettingsFrom(sensor);
    Count(copy);
    Answer(copy, {3});
    // Without the copied option, 200 would show the default 0.0 and request a transfer. The shared
    // counter covers both parameters here.
    Answer(copy, {200});
    EXPECT_EQ(copy.GetValue(), 3.0);
    EXPECT_EQ(transfers.count, 0);
}

// Bytes that an answer changed are re-encoded (the packet asks before it builds a request)
// before they are decoded.
TEST_F(ByteCodeTableTest, ReEncodingRewritesOnlyAnUnknownCode) {
    Answer(table, {4}); // value 5.0
    // The byte changes without a decode: the value is still 5.0, while code 5 stands for 6.0.
    // Encoding lets the byte stand although the two disagree.
    table.SetByte(0, 5);
    table.EncodeValues();
    EXPECT_EQ(table.GetByte(0), 5) << "a known code stays";

    // An unknown code from the controller is never re-encoded.
    table.AddCode(20, 5.0);
    // The value 5.0 now has two codes, 4 and 20, but without a local write neither of them
    // replaces the 99.
    table.SetByte(0, 99);
    table.EncodeValues();
    EXPECT_EQ(table.GetByte(0), 99);
    EXPECT_EQ(transfers.count, 0);

    // After a local write of 5.0, an unknown code that came in unlocked becomes the last
    // entry with 5.0.
    table.SetLockDuringWrite(false);
    // With the lock off, the byte set next gets in although this write is still pending. The
    // encoding then picks code 20, not the older code 4.
    table.SetValue(5.0);
    table.SetByte(0, 99);
    table.EncodeValues();
    EXPECT_EQ(table.GetByte(0), 20);

    // Unknown code with a value no entry has: nothing is written.
    table.SetValue(5.0);
    // The table is cleared after the write, because without an entry the write of 5.0 would itself
    // be refused.
    table.ClearCodes();
    table.SetByte(0, 99);
    table.EncodeValues();
    EXPECT_EQ(table.GetByte(0), 99);
}

TEST_F(ByteCodeTableTest, TableEditingCopyingAndNegativeCodes) {
    table.AddCode(6, 9.0);
    Answer(table, {6});
    EXPECT_EQ(table.GetValue(), 8.0) << "a duplicate code is refused";

    std::vector<std::int8_t> codes{42};
    Values values{1, 2};
    // Both vectors start with leftovers, so the comparison also shows that GetCodes replaces their
    // contents instead of appending.
    table.GetCodes(codes, values);
    EXPECT_EQ(codes, (std::vector<std::int8_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(values, (Values{1, 2, 3, 4, 5, 6, 8}));

    TVVPar_template1ByteCustomParam copy(packet);
    copy.AddCode(7, 7.0);
    // The target had its own code 7. It has to disappear, since a copy that merged the tables
    // would return eight codes.
    copy.CopySettingsFrom(table);
    copy.GetCodes(codes, values);
    EXPECT_EQ(values, (Values{1, 2, 3, 4, 5, 6, 8})) << "the table is replaced";
    Answer(copy, {30});
    EXPECT_EQ(copy.GetValue(), 1.0) << "the default came along";

    // Codes compare as 8-bit patterns.
    TVVPar_template1ByteCustomParam wide(packet);
    // -1 has the pattern 0xFF and -128 the pattern 0x80. Compared as plain integers, -1 and the
    // byte 255 would not match.
    wide.AddCode(-1, 4.0);
    wide.AddCode(-128, 2.0);
    Answer(wide, {0xFF});
    EXPECT_EQ(wide.GetValue(), 4.0);
    wide.SetValue(2.0);
    EXPECT_EQ(wide.GetByte(0), 0x80);
    // The byte comes back as 0x80, without the sign extension a negative code could bring.
    EXPECT_EQ(wide.GetFirstByte(), 0x80u);
}

// Engine speeds: weights 1 and 100, limits 0 to 7000; byte 1 the hundreds, byte 0 the rest.
class BCDTest : public ConverterTest {
protected:
    TVVPar_template2ByteBCDParam rpm{packet, 0, 7000, 1, 100};
};

TEST_F(BCDTest, WritesClampAndTruncateBothGroups) {
    struct Case {
        double value;
        double stored;
        std::uint8_t byte0;
        std::uint8_t byte1;
    };
    // 1234.9 splits into 12 hundreds and a rest of 34.9, sent as 34. The held value keeps its
    // fraction until the next decode. A NaN goes to min.
    const std::vector<Case> cases = {
        {1234, 1234, 34, 12}, {1234.9, 1234.9, 34, 12}, // truncated
        {99, 99, 99, 0},      {7000, 7000, 0, 70},
        {9000, 7000, 0, 70}, // clamped
        {-5, 0, 0, 0},        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
    };
    Count(rpm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // No answer arrives between the rows, so most writes replace an unconfirmed one. Each
        // still requests its own transfer, the clamped ones included.
        rpm.SetValue(c.value);
        EXPECT_EQ(rpm.GetValue(), c.stored);
        EXPECT_EQ(rpm.GetByte(0), c.byte0);
        EXPECT_EQ(rpm.GetByte(1), c.byte1);
    }
    EXPECT_EQ(transfers.count, static_cast<int>(cases.size()));
    EXPECT_TRUE(queue.Contains(packet.get()));
    EXPECT_THROW(rpm.SetValueAt(1, 100), std::out_of_range);
    EXPECT_EQ(rpm.GetClassName(), "TVVPar_template2ByteBCDParam");
    EXPECT_EQ(rpm.GetResolution(), 1.0);
}

TEST_F(BCDTest, EveryDecimalPairRoundTrips) {
    // The highest pair gives 6999, inside the limits, so writing the value back is not clamped.
    for (int hundreds = 0; hundreds < 70; ++hundreds) {
        for (int units = 0; units < 100; ++units) {
            Answer(rpm, {static_cast<std::uint8_t>(units), static_cast<std::uint8_t>(hundreds)});
            ASSERT_EQ(rpm.GetValue(), hundreds * 100 + units);
            rpm.SetValue(rpm.GetValue());
            ASSERT_EQ(rpm.GetByte(0), units);
            ASSERT_EQ(rpm.GetByte(1), hundreds);
        }
    }
    // Decoding takes both bytes unsigned and does not clamp.
    Answer(rpm, {255, 255});
    // 25755 is far above the limit of 7000, and a byte of 255 is not a two-digit group; both are
    // taken as they came.
    EXPECT_EQ(rpm.GetValue(), 255 * 100 + 255);
}

TEST_F(BCDTest, StepsMoveByTheLowWeight) {
    rpm.SetValue(1234);
    // No cycle runs between the steps, so each one continues from the held value: 1235, then 1234,
    // then 1233.
    rpm.StepUp();
    EXPECT_EQ(rpm.GetByte(1), 12);
    EXPECT_EQ(rpm.GetByte(0), 35);
    rpm.StepDown();
    rpm.StepDown();
    EXPECT_EQ(rpm.GetValue(), 1233);
    rpm.SetValue(7000);
    rpm.StepUp();
    EXPECT_EQ(rpm.GetValue(), 7000);
    rpm.SetValue(0);
    rpm.StepDown();
    EXPECT_EQ(rpm.GetValue(), 0);
}

TEST_F(BCDTest, LimitsReDecodeAndNeverClampTheControllersGroups) {
    Answer(rpm, {0, 50});
    Cycle(rpm);
    ASSERT_FALSE(rpm.IsChanged());
    Counter events;
    // Subscribed after the parameter has settled, so the event of the answer itself is not
    // counted.
    rpm.OnValueChanged.Add(&events, &Counter::Hit);
    rpm.SetLimits(0, 3000);
    EXPECT_EQ(rpm.GetMax(), 3000);
    Cycle(rpm);
    EXPECT_TRUE(rpm.IsChanged());
    EXPECT_EQ(rpm.GetValue(), 5000) << "decoding does not clamp";
    // The value is 5000 before and after, so the event reports the new decode caused by the
    // limits, not a different number.
    EXPECT_EQ(events.count, 1);
    EXPECT_FALSE(queue.Contains(packet.get())) << "nothing is sent";

    rpm.AttachController(nullptr);
    // Encoding the value clamped to 3000 would put 30 into byte 1. The 50 stays, and no further
    // event is fired.
    rpm.EncodeValues();
    EXPECT_EQ(rpm.GetByte(1), 50) << "the controller's groups go back as they came, above the limit";
    EXPECT_EQ(rpm.GetByte(0), 0);
    EXPECT_EQ(events.count, 1);
}

// Weights whose groups do not fit a byte: a group stops at 255 instead of losing its upper
// bits (260 hundreds would be sent as 4).
TEST_F(BCDTest, AGroupTooLargeForItsByteStopsAt255) {
    TVVPar_template2ByteBCDParam wide(packet, 0, 30000, 1, 100);
    // The 260 hundreds stop at 255. Byte 0 gets what those leave, 26099 - 25500 = 599, and stops
    // at 255 as well; the plain remainder of 99 would be sent as 99.
    wide.SetValue(26099);
    EXPECT_EQ(wide.GetByte(1), 255);
    EXPECT_EQ(wide.GetByte(0), 255);
    TVVPar_template2ByteBCDParam thousands(packet, 0, 10000, 1, 1000);
    // 999 holds no whole thousand, so byte 0 has to carry all of it and stops at 255.
    thousands.SetValue(999);
    EXPECT_EQ(thousands.GetByte(1), 0);
    EXPECT_EQ(thousands.GetByte(0), 255);

    EXPECT_THROW(TVVPar_template2ByteBCDParam(packet, 0, 1, 0, 100), Exception);
    EXPECT_THROW(TVVPar_template2ByteBCDParam(packet, 0, 1, 1, 0), Exception);
}

// The choice converters inside a model: registered by their hard face, reached by number as
// values and as texts, retranslated when the language changes.
class ChoiceModelTest : public testing::Test {
protected:
    // The member initialisers run after the base constructor, so GetTranslator can be used in
    // them, and before the constructor body, so the objects exist when they are registered. The
    // registry is given plain pointers; the shared pointers here hold the objects.
    class ChoiceModel : public TVirtualVarkBase {
    public:
        explicit ChoiceModel(const std::string& languageFile) : TVirtualVarkBase(nullptr, languageFile) {
            GetRegistry().RegisterParam(errors.get(), 80, "Par_Bledy_ListaBledowZarejestrowanychWczesniej");
            GetRegistry().RegisterParam(cylinders.get(), 101, "Par_Silnik_IloscCylindrowNaCewke");
            GetRegistry().RegisterParam(sensor.get(), 161, "Par_CzujnikTempReduktora_Rodzaj");
            GetRegistry().RegisterParam(cutOff.get(), 220, "Par_ZaworLPG_WylaczPrzyPierwszymBledCis");
            GetRegistry().RegisterParam(heater.get(), 224, "Par_Wtrysk_PodgrzewaczWtrGazowych_Wlaczony");
        }

        std::shared_ptr<TVVPar_templateListaBledowString> errors =
            std::make_shared<TVVPar_templateListaBledowString>(40, &GetTranslator());
        std::shared_ptr<TVVPar_template1ByteCustomStringParam> cylinders =
            std::make_shared<TVVPar_template1ByteCustomStringParam>(nullptr, &GetTranslator());
        std::shared_ptr<TVVPar_template1ByteCustomStringParam> sensor =
            std::make_shared<TVVPar_template1ByteCustomStringParam>(nullptr, &GetTranslator());
        std::shared_ptr<TVVPar_template1BitStringParam> cutOff =
            std::make_shared<TVVPar_template1BitStringParam>(nullptr, false, &GetTranslator());
        std::shared_ptr<TVVPar_templateMultiBitStringParam> heater =
            std::make_shared<TVVPar_templateMultiBitStringParam>(nullptr, 1, &GetTranslator());
    };

    // Binary mode keeps the line ends as written on any platform. The temporary stream closes at
    // the end of its statement, so the file is complete before its path is returned.
    std::string WriteFile(const std::string& name, const std::string& content) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }
    static Texts TextsOf(TAVirtualVarkParamWithString* param) {
        Values values;
        Texts texts;
        param->GetOptions(values, texts);
        return texts;
    }
    static Values ValuesOf(TAVirtualVarkParamWithString* param) {
        Values values;
        Texts texts;
        param->GetOptions(values, texts);
        return values;
    }
    // Looks the parameter up by its number, as a user of the model would, and reports the number
    // if the lookup fails. ValueFace does the same for the numeric side of the same object.
    TAVirtualVarkParamWithString* TextFace(int number) {
        TAVirtualVarkParamWithString* param = nullptr;
        EXPECT_TRUE(model->GetParamWithString(number, param)) << number;
        return param;
    }
    TAVirtualVarkScalarParam* ValueFace(int number) {
        TAVirtualVarkScalarParam* param = nullptr;
        EXPECT_TRUE(model->GetScalarParam(number, param)) << number;
        return param;
    }

    // The order of these members matters: both files are written into dir, and the model reads the
    // English one while it is built.
    QTemporaryDir dir;
    std::string english = WriteFile("en.lng", "Par101_V1=One\nPar101_V2=Two\nPar101_V8=Eight\n"
                                              "ParCustom2_No=No\nParCustom3_Yes=Yes\nPar80_V3=Lambda\n");
    // Several keys of the English file are left out here, Par101_V8 among them, so the switch of
    // language also meets a missing text.
    std::string polish = WriteFile("pl.lng", "Par101_V1=Jeden\nParCustom2_No=Nie\nParCustom3_Yes=Tak\n");
    std::unique_ptr<ChoiceModel> model = std::make_unique<ChoiceModel>(english);
};

TEST_F(ChoiceModelTest, OptionTextsFollowTheDecodedValueInTheirOrder) {
    ChoiceModel& m = *model;
    m.cylinders->AddCode(0, 1);
    m.cylinders->AddCode(1, 2);
    m.cylinders->AddCode(6, 8);
    m.cylinders->AddOption(8, "Par101_V8");
    m.cylinders->AddOption(1, "Par101_V1");
    m.cylinders->AddOption(2, "Par101_V2");
    m.cutOff->AddOption(0, "ParCustom2_No");
    m.cutOff->AddOption(1, "ParCustom3_Yes");
    m.errors->AddOption(3, "Par80_V3");

    // The codes were added for 1, 2 and 8, the options for 8, 1 and 2, so a list sorted by value
    // or by code would fail.
    EXPECT_EQ(ValuesOf(TextFace(101)), (Values{8, 1, 2})) << "in the order added";
    EXPECT_EQ(TextsOf(TextFace(101)), (Texts{"Eight", "One", "Two"}));

    Answer(*m.cylinders, {6});
    EXPECT_EQ(ValueFace(101)->GetValue(), 8.0);
    EXPECT_EQ(TextFace(101)->GetValueText(), "Eight");
    // A write through the numeric side changes the byte to code 1 and the text at once, without a
    // cycle.
    ValueFace(101)->SetValue(2);
    EXPECT_EQ(m.cylinders->GetByte(0), 1);
    EXPECT_EQ(TextFace(101)->GetValueText(), "Two");

    // A value without an option.
    m.cylinders->AddCode(2, 3);
    Answer(*m.cylinders, {2});
    EXPECT_EQ(TextFace(101)->GetValueText(), "Error!");

    m.cutOff->SetBit(0, 1);
    Cycle(*m.cutOff);
    EXPECT_EQ(TextFace(220)->GetValueText(), "Yes");
    EXPECT_EQ(TextsOf(TextFace(220)), (Texts{"No", "Yes"}));

    // An error code's text; the list's own value is its count.
    m.errors->SetByte(0, 3);
    // After the decode, value 0 is the number of codes found, 2, and the codes themselves follow
    // from index 1. The text for code 3 is therefore asked for with GetValueAt(1).
    m.errors->SetByte(1, 255);
    Cycle(*m.errors);
    EXPECT_EQ(TextFace(80)->GetTextForValue(ValueFace(80)->GetValueAt(1)), "Lambda");
    EXPECT_EQ(TextFace(80)->GetValueText(), "Error!") << "count 2 has no option";

    // The options are not added again: the keys they were given are looked up in the new file. A
    // key the file lacks appears with an error suffix.
    m.SetLanguageFile(polish);
    EXPECT_EQ(TextsOf(TextFace(220)), (Texts{"Nie", "Tak"}));
    EXPECT_EQ(TextsOf(TextFace(101)).at(1), "Jeden");
    EXPECT_EQ(TextsOf(TextFace(101)).at(0), "Par101_V8 -Err in transl.");

    // The class names are those of the converters.
    EXPECT_EQ(m.cylinders->GetClassName(), "TVVPar_template1ByteCustomParam");
    EXPECT_EQ(m.heater->GetClassName(), "TVVPar_templateMultiBitParam");
    EXPECT_EQ(m.cutOff->GetClassName(), "TVVPar_template1BitParam");
    EXPECT_EQ(m.errors->GetClassName(), "TVVPar_templateListaBledow");
}

// The generation-2 set-ups that must leave the value alone on a code the table lacks: the
// sensor types (codes 0 ... 7, literal names, write default on) and the injector heater
// (a one-bit table without codes until the controller logic fills it).
TEST_F(ChoiceModelTest, KeepValueOnUnknownCodeInTheChoiceVariants) {
    ChoiceModel& m = *model;
    m.sensor->SetWriteDefault(true);
    m.sensor->SetKeepValueOnUnknownCode(true);
    const Texts names = {"KUV-A", "???", "KUV-B", "KUV-C", "KUV-D", "KUV-E", "ZAVOLI ZETA", "KOLTEC"};
    for (std::int8_t code = 0; code < 8; ++code) {
        m.sensor->AddCode(code, code);
        // The position of a name is its code. Literal options are shown as given, without a lookup
        // in the language file.
        m.sensor->AddLiteralOption(code, names[static_cast<std::size_t>(code)]);
    }
    EXPECT_EQ(TextsOf(TextFace(161)), names);
    Answer(*m.sensor, {6});
    EXPECT_EQ(TextFace(161)->GetValueText(), "ZAVOLI ZETA");
    // Code 8 is unknown, so the value stays 6 and the text follows the value, while the byte keeps
    // what the controller sent.
    Answer(*m.sensor, {8});
    EXPECT_EQ(TextFace(161)->GetValueText(), "ZAVOLI ZETA");
    EXPECT_EQ(m.sensor->GetByte(0), 8);
    EXPECT_FALSE(m.sensor->IsWritePending());

    m.heater->SetKeepValueOnUnknownCode(true);
    m.heater->AddOption(0, "ParCustom2_No");
    m.heater->AddOption(1, "ParCustom3_Yes");
    // The bit is set, but without codes it has no meaning yet, so the value stays at its initial 0
    // and the text is that of 0.
    m.heater->SetBit(0, 1);
    Cycle(*m.heater);
    EXPECT_EQ(ValueFace(224)->GetValue(), 0.0) << "no codes yet: not -1.0";
    EXPECT_EQ(TextFace(224)->GetValueText(), "No");
    m.heater->AddCode(0, 0);
    m.heater->AddCode(1, 1);
    // The bit is the same as in the last cycle, so the codes just added need this mark to be used
    // in the next decode.
    m.heater->MarkChanged();
    Cycle(*m.heater);
    EXPECT_EQ(TextFace(224)->GetValueText(), "Yes");
}

} // namespace
