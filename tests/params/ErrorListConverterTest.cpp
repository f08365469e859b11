// The recorded-error list: a block of controller bytes walked into a list of error codes
// (plain codes, groups whose members are reported active low, the end marker), and the
// flag whose two values carry texts.

#include "ParamsTestDoubles.h"
#include "TVVPar_template1BitStringParam.h"
#include "TVVPar_templateListaBledow.h"
#include "TVVPar_templateListaBledowString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using List = std::vector<double>;

// The block as the model stores it from the settings image, then one cycle. The bytes
// not given keep their value (0 at construction).
void Store(TVVPar_templateListaBledow& errors, const Bytes& bytes) {
    for (unsigned i = 0; i < bytes.size(); ++i) {
        errors.SetByte(i, bytes[i]);
    }
    errors.BeginCycle();
    errors.DecodeBytes();
}

// Value 0 and the entries it counts.
List ListOf(const TVVPar_templateListaBledow& errors) {
    List list{errors.GetValue()};
    for (unsigned i = 1; i <= static_cast<unsigned>(errors.GetValue()); ++i) {
        list.push_back(errors.GetValueAt(i));
    }
    return list;
}

Bytes EndedBlock(Bytes bytes, std::size_t size) {
    bytes.resize(size, 255);
    return bytes;
}

TEST(ErrorListTest, BlocksDecodeToCodesGroupsAndTheEndEntry) {
    struct Case {
        const char* what;
        Bytes bytes; // the rest of the 8-byte block is 255
        List list;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {0}},
        {"one code", {3}, {2, 3, 0}},
        {"plain codes 1 to 12", {1, 12, 7}, {4, 1, 12, 7, 0}},
        {"a group, its flags byte and a skipped byte", {0, 254, 7, 5}, {4, 100, 101, 5, 0}},
        {"every member failed", {0, 0, 9}, {10, 100, 101, 102, 103, 104, 105, 106, 107, 108, 0}},
        {"no member failed", {0, 255, 1}, {2, 100, 0}},
        {"a group right after another", {0, 0x7F, 0, 0, 0xFE}, {5, 100, 108, 100, 101, 0}},
        {"bytes 13 to 254 leave no trace", {13, 2, 128, 254, 4}, {3, 2, 4, 0}},
        {"the walk stops at the first 255", {3, 255, 4}, {2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVVPar_templateListaBledow errors(8);
        Store(errors, EndedBlock(c.bytes, 8));
        EXPECT_EQ(ListOf(errors), c.list);
    }
}

TEST(ErrorListTest, TheEdgesOfTheBlock) {
    // No 255 anywhere: no end entry, every byte walked.
    TVVPar_templateListaBledow full(40);
    Bytes codes;
    for (int i = 0; i < 40; ++i) {
        codes.push_back(static_cast<std::uint8_t>(1 + i % 12));
    }
    Store(full, codes);
    EXPECT_EQ(full.GetValue(), 40);
    EXPECT_EQ(full.GetValueAt(40), 4);
    EXPECT_EQ(full.GetValueAt(41), 0.0) << "past the list";

    // A group opened by the last byte: a lone 100.
    TVVPar_templateListaBledow last(3);
    Store(last, {5, 20, 0});
    EXPECT_EQ(ListOf(last), (List{2, 5, 100}));

    // A group whose flags byte is the last one: the skipped byte lies beyond the block.
    TVVPar_templateListaBledow tail(3);
    Store(tail, {2, 0, 0xFD});
    EXPECT_EQ(ListOf(tail), (List{3, 2, 100, 102}));

    // The block of zeros at construction: a group with every member failed, then a lone
    // group at the last byte.
    TVVPar_templateListaBledow zeros(4);
    Store(zeros, {});
    EXPECT_EQ(ListOf(zeros), (List{10, 100, 101, 102, 103, 104, 105, 106, 107, 108, 100}));

    TVVPar_templateListaBledow none(0);
    Store(none, {});
    EXPECT_EQ(ListOf(none), (List{0}));
}

TEST(ErrorListTest, ReadingAndTheQuietDecode) {
    TVVPar_templateListaBledow errors(6);
    EXPECT_EQ(errors.GetValue(), 0.0) << "empty before the first decode";
    EXPECT_EQ(errors.GetCount(), 0) << "the list is not the value vector";
    EXPECT_EQ(errors.GetMin(), 0.0);
    EXPECT_EQ(errors.GetMax(), 0.0);
    EXPECT_EQ(errors.GetPacket(), nullptr);
    EXPECT_EQ(errors.GetClassName(), "TVVPar_templateListaBledow");

    Counter announced;
    errors.OnValueChanged.Add(&announced, &Counter::Hit);
    Store(errors, {3, 255, 0, 0, 0, 0});
    EXPECT_EQ(ListOf(errors), (List{2, 3, 0}));
    EXPECT_EQ(errors.GetValueAt(3), 0.0);
    EXPECT_EQ(errors.GetValueAt(1000), 0.0);
    EXPECT_EQ(announced.count, 0) << "a decode announces nothing";
    EXPECT_FALSE(errors.IsChanged());

    // Nothing changed: the list stays as it is; then it is replaced as a whole.
    errors.BeginCycle();
    errors.DecodeBytes();
    EXPECT_EQ(ListOf(errors), (List{2, 3, 0}));
    Store(errors, {7});
    EXPECT_EQ(ListOf(errors), (List{2, 7, 0}));

    // Nothing to write back, and the base value writes never reach the bytes.
    errors.EncodeValues();
    errors.StepUp();
    EXPECT_EQ(errors.GetByte(0), 7);
    EXPECT_FALSE(errors.IsTransferRequested());
}

TEST(ErrorListTest, SettingZeroClearsTheListLocally) {
    TVVPar_templateListaBledow errors(4);
    Store(errors, {3, 4, 255, 0});
    Counter transfers;
    errors.OnTransferRequested.Add(&transfers, &Counter::Hit);

    errors.SetValueAt(0, 1.0);
    errors.SetValueAt(1, 0.0);
    errors.SetValue(-0.5);
    EXPECT_EQ(ListOf(errors), (List{3, 3, 4, 0})) << "only index 0 with 0.0 does something";

    errors.SetValue(0.0);
    EXPECT_EQ(ListOf(errors), (List{0}));
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(errors.GetByte(i), 255);
    }
    EXPECT_EQ(transfers.count, 0);
    EXPECT_FALSE(errors.IsTransferRequested());
    errors.BeginCycle();
    errors.DecodeBytes();
    EXPECT_EQ(ListOf(errors), (List{0})) << "the bytes were not marked changed";

    // The controller's next answer brings the list back.
    Store(errors, {3, 4, 255, 0});
    EXPECT_EQ(ListOf(errors), (List{3, 3, 4, 0}));
}

TEST(ErrorListTest, TextsOfTheErrorCodes) {
    TVVPar_templateListaBledowString errors(40, nullptr);
    errors.AddLiteralOption(3, "Lambda");
    errors.AddLiteralOption(100, "Injectors");
    errors.AddLiteralOption(102, "Injector 2");
    Store(errors, EndedBlock({3, 0, 0xFD, 9}, 40));
    std::vector<std::string> texts;
    for (unsigned i = 1; i <= static_cast<unsigned>(errors.GetValue()); ++i) {
        texts.push_back(errors.GetTextForValue(errors.GetValueAt(i)));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Lambda", "Injectors", "Injector 2", "Error!"}));
    EXPECT_EQ(errors.GetClassName(), "TVVPar_templateListaBledow");
}

TEST(OneBitStringTest, AFlagWithTwoNamedStates) {
    TVirtualVarkTransmissionQueue queue;
    auto packet = std::make_shared<TestFramePacket>(&queue, 10);
    // The turbo switch lists its options 1 first.
    TVVPar_template1BitStringParam turbo(packet, true, nullptr);
    turbo.AddLiteralOption(1, "Turbo");
    turbo.AddLiteralOption(0, "Normal");
    std::vector<double> values;
    std::vector<std::string> texts;
    turbo.GetOptions(values, texts);
    EXPECT_EQ(values, (std::vector<double>{1, 0}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Turbo", "Normal"}));

    turbo.BeginCycle();
    turbo.DecodeBytes();
    EXPECT_EQ(turbo.GetValueText(), "Normal") << "inverted, raw 1 at construction";
    turbo.SetBit(0, 0);
    turbo.BeginCycle();
    turbo.DecodeBytes();
    EXPECT_EQ(turbo.GetValueText(), "Turbo");

    turbo.SetValue(0.0);
    EXPECT_EQ(turbo.GetBit(0), 1);
    EXPECT_TRUE(queue.Contains(packet.get()));
    EXPECT_EQ(turbo.GetValueText(), "Normal");
    turbo.SetValue(0.5); // refused as by every flag
    EXPECT_EQ(turbo.GetValueText(), "Normal");
    EXPECT_EQ(turbo.GetClassName(), "TVVPar_template1BitParam");
}

} // namespace
