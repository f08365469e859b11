#pragma once

#include "TVark_v5.h"

#include <memory>
#include <string>

/// The model of a generation-6 controller: the generation-5 model with the lambda-probe
/// emulation (switch 900 and threshold 901, written together by command 0x58), the OBD target
/// correction of each bank (910 and 911, written by command 0x59 and returned by the
/// controller at the end of a calibration), the accepted correction range of each bank (914
/// to 917, kept by the program only), the flag that the OBD loop information is missing (687),
/// four injector types more, and a settings image of 1350 bytes.
class TVark_v6 : public TVark_v5 {
public:
    /// The port may be empty (an offline model).
    TVark_v6(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile);
    ~TVark_v6() override;

    /// Creates the generation-6 logic when the model owns none yet, then initialises as
    /// generation 5 does.
    void Initialize(TInicjalizatorWersji* initialiser) override;
    /// The generation-5 image, then the emulation and the target corrections. An image
    /// shorter than 1350 bytes changes nothing and gives false.
    [[nodiscard]] bool DecodeSettingsImage(const TBytes& payload) override;
    /// The generation-5 block, then the missing-loop-information flag.
    void DecodeLiveData(const TBytes& payload) override;
    /// The target corrections that the controller computed during the calibration, from the
    /// answer to its end.
    void OnCalibrationEndAnswer();

private:
    std::unique_ptr<TAnswerDecoderV2> settingsDecoderV6_;
    std::unique_ptr<TAnswerDecoderV2> liveDecoderV6_;
};

/// The creator that generation-6 models use; an empty one restores "none set".
void SetKontrolerVark_v6Creator(TKontrolerVark_v2Creator creator);
/// The creator set last; empty until one is set.
[[nodiscard]] const TKontrolerVark_v2Creator& GetKontrolerVark_v6Creator();
