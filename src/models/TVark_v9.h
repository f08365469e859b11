#pragma once

#include "TAKontrolerVark_v9.h"
#include "TVark_v8.h"

#include <memory>
#include <string>

/// The model of a generation-9 controller: the generation-8 model with the injector
/// characteristics 40 to 63, the controller's highest injector-type index and its read
/// (command 125), injector types 31 to 34, and -1 for an injector-type code the table lacks.
/// The settings image and the live block are those of generation 8.
class TVark_v9 : public TVark_v8 {
public:
    using TBase = TVark_v8;

    /// The port may be empty (an offline model).
    TVark_v9(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v9() override;

    /// Creates the generation-9 logic when the model owns none yet, then initialises as the
    /// generation before does, and keeps the typed pointer to the logic.
    void Initialize(TInicjalizatorWersji* initialiser) override;
    /// The generation-8 sets, then bytes 5 to 7 into characteristics 40 to 63. An answer
    /// shorter than eight bytes changes none of them.
    void OnInjectorCharacteristicsAnswer() override;
    /// The controller's highest injector-type index, decoded at once; then the logic prunes
    /// the injector types above it. An empty answer changes nothing.
    virtual void OnMaxInjectorIndexAnswer();

    /// The read of the highest injector-type index (command 125).
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket_v2>&
    GetMaxInjectorIndexRequest() const {
        return maxIndexRequest_;
    }
    /// The generation-9 logic, or none when the model's logic is of an older generation.
    [[nodiscard]] TAKontrolerVark_v9* GetKontrolerVark_v9() const { return logicV9_; }

private:
    void ChangeInjectorType();

    std::shared_ptr<TVVTransmissionCombinedPacket_v2> maxIndexRequest_;
    // Not owned: the generation-2 model owns the logic.
    TAKontrolerVark_v9* logicV9_ = nullptr;
};

/// The creator that generation-9 models use; an empty one restores "none set".
void SetKontrolerVark_v9Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v9Creator();
