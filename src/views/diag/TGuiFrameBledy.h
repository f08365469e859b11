#pragma once

#include "TAVirtualVarkParamHandler.h"
#include "TGuiLogic.h"
#include "TNotifyEventList.h"

#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class TAVirtualVarkParamHandler;
class TAVirtualVarkParamWithString;
class TAVirtualVarkScalarParam;

/// The logic of the errors tab: three lists built from what the controller reports. The
/// messages and the current errors follow the flags at every refresh that sees one change;
/// the errors stored in the controller are read once per bind. Every rebuild of a list fires
/// `OnErrorCountChanged`, so the main window can colour the tab by `HasMessages` and
/// `HasCurrentErrors`.
class TGuiFrameBledy : public TGuiLogic {
public:
    static constexpr int kStoredErrors = 80;
    /// Current-error flags, in the order of their lines.
    static constexpr int kCurrentErrorFlags[] = {1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510, 1513};
    /// Message flags, in the order of their lines.
    static constexpr int kMessageFlags[] = {1501, 1511, 1512};
    /// The injector flags 1521 (injector 1) to 1528 (injector 8).
    static constexpr int kFirstInjectorFlag = 1521;
    static constexpr int kInjectorCount = 8;
    /// The group code of the stored list and its members' codes 101 (injector 1) to 108.
    static constexpr int kInjectorGroupCode = 100;

    /// Reads whether the emergency-start maximum is switched off: true and `switchedOff` set
    /// when the parameter is a one-byte value that can be switched off, false for any other
    /// parameter (which then does not count as a maximum at all).
    using TSwitchedOffQuery = std::function<bool(TAVirtualVarkParamHandler* param, bool& switchedOff)>;

    TGuiFrameBledy() = default;
    TGuiFrameBledy(const TGuiFrameBledy&) = delete;
    TGuiFrameBledy& operator=(const TGuiFrameBledy&) = delete;
    ~TGuiFrameBledy() override = default;

    /// The current-errors, stored-errors and messages lists and the clear button.
    void SetControls(QPlainTextEdit* currentErrors, QPlainTextEdit* storedErrors, QPushButton* clearButton,
                     QPlainTextEdit* messages);

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;

    [[nodiscard]] bool HasCurrentErrors() const;
    [[nodiscard]] bool HasMessages() const;
    /// A refresh now would change no list: no flag and neither emergency-start value has
    /// changed since the last refresh (`TParamChangeWatch`), every one of them counts its
    /// changes, and no emergency-start line is shown (that line is rebuilt at every refresh).
    [[nodiscard]] bool IsSettled() const;
    /// The clear button: the controller logic clears the error flags and asks the controller
    /// to clear its errors; all three lists empty.
    void OnClearErrorsClick();

    /// How the emergency-start maximum's switched-off state is read; by default from the
    /// one-byte value with a switched-off code that the later generations use. Without a
    /// reader the maximum is never taken, and the emergency-start message never shown.
    static void SetSwitchedOffQuery(TSwitchedOffQuery query);
    [[nodiscard]] static TSwitchedOffQuery DefaultSwitchedOffQuery();

    /// Fired after every rebuild of a list.
    TNotifyEventList OnErrorCountChanged;

private:
    /// A flag or list parameter: its value and its texts; both null when the model lacks it.
    struct TFlag {
        TAVirtualVarkScalarParam* value = nullptr;
        TAVirtualVarkParamWithString* texts = nullptr;
        [[nodiscard]] bool Present() const { return value != nullptr; }
        [[nodiscard]] bool IsSet() const;
        [[nodiscard]] bool IsChanged() const;
    };
    /// One list with its own line counter.
    struct TList {
        QPlainTextEdit* memo = nullptr;
        int counter = 0;
        void Clear();
        /// Adds the next numbered line: its number, ". " and the text.
        void AddLine(const std::string& text);
        [[nodiscard]] bool HasLines() const;
    };

    [[nodiscard]] TFlag LookUpFlag(int number) const;
    void BindCurrentErrors();
    void FillStoredErrors();
    void BindMessages();
    void RefreshCurrentErrors();
    void RefreshMessages();
    [[nodiscard]] bool IsEmergencyStartLimitReached() const;
    void FireCountChanged() { OnErrorCountChanged.Fire(this); }

    TList current_;
    TList stored_;
    TList messages_;
    QPushButton* clearButton_ = nullptr;
    std::vector<TFlag> messageFlags_;
    std::vector<TFlag> currentErrorFlags_;
    /// 1500 first, then the flags of injectors 1 to 8.
    std::vector<TFlag> injectorFlags_;
    TAVirtualVarkScalarParam* emergencyMaximum_ = nullptr;
    TAVirtualVarkParamHandler* emergencyMaximumHandler_ = nullptr;
    TAVirtualVarkScalarParam* emergencyCount_ = nullptr;
    /// The emergency-start line stood in the messages after the last rebuild.
    bool limitShown_ = false;
    /// The flags and emergency-start values as the last refresh since a bind saw them.
    TParamChangeWatch seen_;
    /// Every flag read at a refresh counts its changes.
    bool flagsCounted_ = false;
};
