#pragma once

#include "TAKontrolerVark_v10.h"
#include "TVark_v9.h"

#include <memory>
#include <string>

/// The model of a generation-10 controller: the generation-9 model with gas-level sensor
/// types 14 to 18 and injector type 35. It is also the model of working without a controller
/// and of the oscilloscope.
class TVark_v10 : public TVark_v9 {
public:
    using TBase = TVark_v9;

    /// The port may be empty (an offline model).
    TVark_v10(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v10() override;

    /// Creates the generation-10 logic when the model owns none yet, then initialises as the
    /// generation before does, and keeps the typed pointer to the logic.
    void Initialize(TInicjalizatorWersji* initialiser) override;

    /// The generation-10 logic, or none when the model's logic is of an older generation.
    [[nodiscard]] TAKontrolerVark_v10* GetKontrolerVark_v10() const { return logicV10_; }

private:
    // Not owned: the generation-2 model owns the logic.
    TAKontrolerVark_v10* logicV10_ = nullptr;
};

/// The creator that generation-10 models use; an empty one restores "none set".
void SetKontrolerVark_v10Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v10Creator();
