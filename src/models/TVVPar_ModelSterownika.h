#pragma once

#include "TVVPar_template1ByteCustomStringParam.h"

#include <cstdint>
#include <memory>
#include <string>

class TAVirtualVarkScalarParam;

/// The controller model code of an identity record, shown by the display name of the
/// connected controller's hardware variant. Its choice list holds exactly one literal
/// option, its own value with that name, rebuilt whenever the linked parameter (the board
/// version of the same record) announces a new value.
class TVVPar_ModelSterownika : public TVVPar_template1ByteCustomStringParam {
public:
    /// The translator is the model's and is borrowed; linkedNumber names the parameter
    /// whose changes rebuild the name.
    TVVPar_ModelSterownika(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                           TVirtVarkLangTranslator* translator, std::int32_t linkedNumber);
    ~TVVPar_ModelSterownika() override;

    /// Attaches as a code table does, then follows the model's linked parameter; a model
    /// without that parameter leaves the name alone.
    void AttachController(TAVirtualVark* controller) override;
    [[nodiscard]] std::string GetClassName() const override;
    /// Every model code is shown by the variant's name: none shows as unknown.
    void SetShowUnknownCode(bool on) override;
    /// A new code of its own rebuilds the name too, so the single option always carries the
    /// value shown.
    void DecodeBytes() override;

    /// Decodes a pending byte of its own first, then replaces the choice list by one
    /// literal option: the current value with the variant name that the model's controller
    /// logic gives (an empty name while the model has no logic).
    void OnLinkedValueChanged();

    [[nodiscard]] std::int32_t GetLinkedNumber() const { return linkedNumber_; }

private:
    TAVirtualVarkScalarParam* linked_ = nullptr;
    std::int32_t linkedNumber_;
};
