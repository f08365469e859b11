#pragma once

// Short ways into the models of generations 5 and later for their tests: the registered
// numbers, option texts and raw bytes of a model, and a settings file loaded into a logic.

#include "KontrolerVark_v2TestRig.h"
#include "SimulatedVarkV2.h"
#include "THardwareIdentityRecord.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkParamWithString.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace later_generations {

/// One setting's write: the values set, and the frame that must carry them (its sum left out).
struct TWriteCase {
    const char* name;
    std::vector<std::pair<int, double>> values;
    TBytes frame;
};

/// The data bytes of a request frame as the packet builds it now (after start and command).
inline TBytes DataOf(TVVTransmissionCombinedPacket_v2& packet) {
    TBytes payload;
    packet.GetPayload(payload);
    return TBytes(payload.begin() + 2, payload.end());
}

inline std::set<int> RegisteredNumbers(const TVark_v2& model) {
    std::set<int> numbers;
    for (int number = 0; number < 5000; ++number) {
        if (model.GetParamObject(number) != nullptr) {
            numbers.insert(number);
        }
    }
    return numbers;
}

/// The numbers the newer model has and the older lacks.
inline std::set<int> AddedNumbers(const TVark_v2& older, const TVark_v2& newer) {
    const std::set<int> before = RegisteredNumbers(older);
    std::set<int> added;
    for (const int number : RegisteredNumbers(newer)) {
        if (before.count(number) == 0) {
            added.insert(number);
        }
    }
    return added;
}

/// The option texts; a key without a language file shows as itself.
inline std::vector<std::string> OptionTexts(const TVark_v2& model, int number) {
    std::vector<double> values;
    std::vector<std::string> texts;
    dynamic_cast<TVirtualVarkParamWithString&>(*model.GetParamObject(number)).GetOptions(values, texts);
    for (std::string& text : texts) {
        const std::string untranslated = " -Err in transl.";
        if (text.size() > untranslated.size() &&
            text.compare(text.size() - untranslated.size(), untranslated.size(), untranslated) == 0) {
            text.resize(text.size() - untranslated.size());
        }
    }
    return texts;
}

inline std::uint8_t RawByte(const TVark_v2& model, int number, unsigned index = 0) {
    return model.GetHardParam(number)->GetByte(index);
}

inline bool IsOffered(const TVark_v2& model, int number) {
    return model.GetParamObject(number)->IsAvailable();
}

inline TBytes SavedSettings(TKontrolerVark_v2& logic) {
    TSerializacjaDanych out;
    logic.SaveSettings(out);
    return StreamContent(out);
}

inline std::int32_t LoadInto(TKontrolerVark_v2& logic, const TBytes& file) {
    TSerializacjaDanych in;
    in.WriteBuffer(file.data(), static_cast<int>(file.size()));
    in.SetPosition(0);
    std::int32_t edition = -1;
    THardwareIdentityRecord record;
    return logic.LoadSettings(in, edition, record);
}

/// The data (between command byte and sum) of every write-all-settings request the
/// simulated controller heard.
inline std::vector<TBytes> AllSettingsWrites(const SimulatedVarkV2& sim) {
    std::vector<TBytes> writes;
    for (const TBytes& frame : sim.Requests()) {
        if (frame.size() > 3 && frame[1] == 0x1A) {
            writes.emplace_back(frame.begin() + 2, frame.end() - 1);
        }
    }
    return writes;
}

/// The firmware version the controller reports, as a decoded image would bring it.
inline void SetFirmware(TVark_v2& model, std::uint8_t major, std::uint8_t minor) {
    model.GetHardParam(41)->SetByte(0, major);
    model.GetHardParam(42)->SetByte(0, minor);
    model.Process();
}

/// A generation's logic on an offline model, its creator installed, writing allowed.
template <class TModel, class TLogic, class TCreator> class OfflineLogicOf : public testing::Test {
protected:
    void SetUp() override {
        model.Initialize(nullptr);
        LogicOf(model).AllowWriting();
        model.Process();
    }
    [[nodiscard]] TAVirtualVarkScalarParam& Par(int number) const { return ScalarOf(model, number); }
    [[nodiscard]] TLogic& Logic() const { return dynamic_cast<TLogic&>(*model.GetControllerLogic()); }
    /// Choosing the injector type (after a type without presets) presets 111, 116, 119 and
    /// 226 to these timings, within half a step.
    void ExpectInjectorPreset(int type, const std::array<double, 4>& timing) {
        SCOPED_TRACE(type);
        Par(112).SetValue(1);
        model.Process();
        Par(112).SetValue(type);
        model.Process();
        const int numbers[] = {111, 116, 119, 226};
        for (std::size_t i = 0; i < timing.size(); ++i) {
            EXPECT_NEAR(Par(numbers[i]).GetValue(), timing[i], 0.392 / 2) << numbers[i];
        }
    }

    TCreator creator;
    TModel model{nullptr, ""};
};

} // namespace later_generations
