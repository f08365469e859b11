#pragma once

// A small controller model for the tests of the model base: one parameter of every kind
// the lookups tell apart, registered out of number order, one of them disabled.

#include "ParamsTestDoubles.h"
#include "TVVCmd_templateSimple.h"
#include "TVirtualVarkBase.h"
#include "TVirtualVarkParamWithString.h"

#include <memory>
#include <string>
#include <utility>

// A one-byte choice: the value face of a converter and the texts face in one object.
class TestChoiceParam : public TestByteParam, public TVirtualVarkParamWithString {
public:
    TestChoiceParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                    TVirtVarkLangTranslator* translator)
        : TestByteParam(std::move(packet), 0, 255, 1), TVirtualVarkParamWithString(translator) {}
};

class TestModel : public TVirtualVarkBase {
public:
    static constexpr int kValue = 100;  // one byte
    static constexpr int kChoice = 101; // one byte with texts
    static constexpr int kCurve = 102;  // two series over four bytes
    static constexpr int kCommand = 103;
    static constexpr int kRaw = 104;    // two bytes and a bit, no value face
    static constexpr int kHidden = 105; // a choice, disabled

    explicit TestModel(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile = "")
        : TVirtualVarkBase(std::move(port), languageFile) {
        packet->AddConstByte(0xF0);
        packet->AddConstByte(0x21);
        packet->AssignAllBytes(value.get());
        packet->AssignAllBytes(choice.get());
        packet->FinishRequest();
        commandPacket->AddConstByte(0xF0);
        commandPacket->AddConstByte(0x30);
        commandPacket->FinishRequest();

        choice->AddOption(0, "Par101_V1");
        choice->AddLiteralOption(1, "CNG");
        choice->AddOption(2, "Par101_V3");
        hidden->AddOption(0, "Par101_V1");

        TVirtVarkParamBucket& registry = GetRegistry();
        registry.RegisterParam(raw.get(), kRaw, "Par_Raw");
        registry.RegisterParam(value.get(), kValue, "Par_Value");
        registry.RegisterParam(curve.get(), kCurve, "Par_Curve");
        registry.RegisterParam(choice.get(), kChoice, "Par_Choice");
        registry.RegisterParam(command.get(), kCommand, "Cmd_Test");
        registry.RegisterParam(hidden.get(), kHidden, "Par_Hidden");
        registry.DisableParam(hidden.get(), kHidden);
    }

    // Packets first: the parameters go before the packets that borrow them.
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&GetQueue(), 10);
    std::shared_ptr<TestFramePacket> commandPacket = std::make_shared<TestFramePacket>(&GetQueue(), 10);
    std::shared_ptr<TestByteParam> value = std::make_shared<TestByteParam>(packet, 0, 25.5, 0.1);
    std::shared_ptr<TestChoiceParam> choice = std::make_shared<TestChoiceParam>(packet, &GetTranslator());
    std::shared_ptr<Test2D> curve = std::make_shared<Test2D>(2, 2);
    std::shared_ptr<TVVCmd_templateSimple> command = std::make_shared<TVVCmd_templateSimple>(commandPacket);
    std::shared_ptr<TestHardParam> raw = std::make_shared<TestHardParam>(2, 1);
    std::shared_ptr<TestChoiceParam> hidden = std::make_shared<TestChoiceParam>(nullptr, &GetTranslator());
};
