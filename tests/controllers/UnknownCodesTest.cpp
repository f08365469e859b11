// Every code-table setting of every generation, given a code its table does not know: it
// shows the code as unknown, keeps the code and writes nothing, and a settings file carries it
// so.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "TModelFactoryTable.h"
#include "TVVParCodeTable.h"
#include "TVVPar_ModelSterownika.h"
#include "TVVPar_template1ByteCustomStringParam.h"
#include "TVVPar_templateMultiBitStringParam.h"
#include "TVirtualVarkHardParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using later_generations::LoadInto;
using later_generations::SavedSettings;

// A code-table setting and a code its table lacks.
struct TUnknownCode {
    int number = 0;
    std::uint8_t code = 0;
    bool inBits = false;
};

std::uint8_t FirstCodeNotIn(const std::vector<std::int8_t>& codes, unsigned limit) {
    for (unsigned code = limit; code-- > 0;) {
        const bool known = std::any_of(codes.begin(), codes.end(), [code](std::int8_t c) {
            return static_cast<std::uint8_t>(c) == code;
        });
        if (!known) {
            return static_cast<std::uint8_t>(code);
        }
    }
    return 0;
}

// The model's code-table settings that have a code their table lacks (the highest such code),
// the controller-model identities left out: they show the variant's name for any code.
std::vector<TUnknownCode> UnknownCodesOf(const TVark_v2& model) {
    std::vector<TUnknownCode> unknown;
    for (int number = 0; number < 5000; ++number) {
        TVirtualVarkInternalParam* object = model.GetParamObject(number);
        std::vector<std::int8_t> codes;
        std::vector<double> values;
        if (dynamic_cast<TVVPar_ModelSterownika*>(object) != nullptr) {
            continue;
        }
        if (auto* bytes = dynamic_cast<TVVPar_template1ByteCustomStringParam*>(object)) {
            bytes->GetCodes(codes, values);
            if (codes.size() < 256) {
                unknown.push_back({number, FirstCodeNotIn(codes, 256), false});
            }
        } else if (auto* bits = dynamic_cast<TVVPar_templateMultiBitStringParam*>(object)) {
            bits->GetCodes(codes, values);
            const unsigned limit = 1U << std::min(8U, bits->GetBitCount());
            if (codes.size() < limit) {
                unknown.push_back({number, FirstCodeNotIn(codes, limit), true});
            }
        }
    }
    return unknown;
}

void PutCode(TVark_v2& model, const TUnknownCode& c) {
    TVirtualVarkHardParameter& hard = *model.GetHardParam(c.number);
    if (c.inBits) {
        for (unsigned i = 0; i < hard.GetBitCount() && i < 8; ++i) {
            hard.SetBit(i, static_cast<std::uint8_t>((c.code >> i) & 1U));
        }
    } else {
        hard.SetByte(0, c.code);
    }
}

std::uint8_t CodeIn(const TVark_v2& model, const TUnknownCode& c) {
    const TVirtualVarkHardParameter& hard = *model.GetHardParam(c.number);
    if (!c.inBits) {
        return hard.GetByte(0);
    }
    unsigned code = 0;
    for (unsigned i = std::min(hard.GetBitCount(), 8U); i-- > 0;) {
        code = (code << 1U) | hard.GetBit(i);
    }
    return static_cast<std::uint8_t>(code);
}

// How the setting shows now: its value and its text.
std::string Shown(const TVark_v2& model, int number) {
    auto& texts = dynamic_cast<TVirtualVarkParamWithString&>(*model.GetParamObject(number));
    return std::to_string(ScalarOf(model, number).GetValue()) + " " + texts.GetValueText();
}

std::string ShownUnknown(std::uint8_t code) {
    return std::to_string(TVVParCodeTable::kUnknownValue) + " " + std::to_string(code) + " ?";
}

// An offline model of the generation with its own controller logic, writing allowed.
std::unique_ptr<TVark_v2> ModelOf(const TModelFactoryRow& row) {
    std::unique_ptr<TVark_v2> model = row.construct(nullptr, "");
    model->Initialize(nullptr);
    LogicOf(*model).AllowWriting();
    model->Process();
    return model;
}

class UnknownCodes : public testing::TestWithParam<TModelFactoryRow> {
protected:
    void SetUp() override { InstallLogicCreators(); }
};

TEST_P(UnknownCodes, ShowAsUnknownAreKeptAndGoThroughASettingsFile) {
    const std::unique_ptr<TVark_v2> source = ModelOf(GetParam());
    const std::vector<TUnknownCode> unknown = UnknownCodesOf(*source);
    ASSERT_TRUE(std::any_of(unknown.begin(), unknown.end(), [](const TUnknownCode& c) { return c.number == 102; }))
        << "the cylinder count is among them";

    for (const TUnknownCode& c : unknown) {
        PutCode(*source, c);
    }
    source->Process();
    source->Process();
    std::map<int, std::string> shown;
    std::map<int, std::string> expected;
    for (const TUnknownCode& c : unknown) {
        shown[c.number] = Shown(*source, c.number);
        expected[c.number] = ShownUnknown(c.code);
        EXPECT_EQ(CodeIn(*source, c), c.code) << c.number << ": the code is kept";
        EXPECT_FALSE(ScalarOf(*source, c.number).IsTransferRequested()) << c.number;
    }
    EXPECT_EQ(shown, expected);

    // A file carries the codes as they are, and the model that loads it shows them unknown.
    const TBytes file = SavedSettings(LogicOf(*source));
    const std::unique_ptr<TVark_v2> target = ModelOf(GetParam());
    ASSERT_EQ(LoadInto(LogicOf(*target), file), TKontrolerVark_v2::kLoaded);
    target->Process();
    target->Process();
    std::map<int, std::string> loaded;
    std::map<int, std::string> loadedExpected;
    for (const TUnknownCode& c : unknown) {
        if (CodeIn(*target, c) == c.code) {
            loaded[c.number] = Shown(*target, c.number);
            loadedExpected[c.number] = ShownUnknown(c.code);
        }
    }
    EXPECT_EQ(loaded, loadedExpected);
    EXPECT_EQ(loaded.count(102), 1U) << "the cylinder count went through the file";
}

INSTANTIATE_TEST_SUITE_P(Generations, UnknownCodes, testing::ValuesIn(ModelFactoryTable()),
                         [](const testing::TestParamInfo<TModelFactoryRow>& row) {
                             return "Generation" + std::to_string(row.param.majorVersion);
                         });

} // namespace
