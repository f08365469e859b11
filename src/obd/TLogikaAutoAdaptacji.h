#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

/// What the auto-adaptation window shows and writes, decided without a window: fed with the
/// values of the controller's adaptation parameters and the few facts it needs (connected, a
/// message box open, a recording shown), it keeps the window's state flags and a picture of
/// the window's controls (`View`), and collects what the window must do besides redrawing
/// (`TEffects`: parameter writes, notices, showing or hiding itself).
class TLogikaAutoAdaptacji {
public:
    /// The parameters read; `kNumbers` gives their numbers.
    enum TPar {
        P120, // lambda-probe type
        P174, // controller calibrated
        P680, // OBD link active
        P681, // new OBD frame
        P682, // OBD connection impossible
        P683, // OBD connection in progress
        P686, // open loop according to OBD
        P687, // OBD gives no loop information
        P720, // OBD adaptation switched on
        P730, // OBD adaptation threshold (editable)
        P731, // OBD adaptation threshold (read only)
        P807, // UVO II deviation
        P808, // UVO II deviation valid
        P821, // UVO II in open loop
        P823, // lambda-probe mixture threshold
        P827, // UVO II waits for the engine to warm up
        P910,
        P911,
        P914,
        P916,
        P1232, // UVO II adaptation switched on
        P1300, // ignition on
        P1357,
        P2120,
        ParamCount
    };
    static constexpr std::array<int, ParamCount> kNumbers = {120, 174, 680, 681, 682,  683,  686,  687,
                                                             720, 730, 731, 807, 808,  821,  823,  827,
                                                             910, 911, 914, 916, 1232, 1300, 1357, 2120};

    /// One parameter as the model has it.
    struct TParam {
        bool present = false;
        double value = 0.0;
        /// A new value was decoded in this processing cycle.
        bool changed = false;
    };
    /// The petrol 3D map's collection state.
    struct TMap {
        bool present = false;
        bool changed = false;
        bool partlyCollected = false;
        bool collected = false;
    };
    struct TInput {
        std::array<TParam, ParamCount> params{};
        TMap petrolMap;
        bool connected = false;
        /// A message box is on screen: notices wait.
        bool boxOpen = false;
        /// The oscilloscope shows a recording instead of live data.
        bool fileMode = false;
        /// The window is visible (remembered when an adaptation recording is shown).
        bool windowVisible = false;
        /// The mixture-threshold edit is visible.
        bool mixtureEditVisible = false;
    };

    /// Colours of the indicators, the window giving each its value.
    enum class TKolor : std::uint8_t {
        Off,        // the window's own colour
        Red,        // 255, 0, 0
        Yellow,     // 255, 255, 0
        Green,      // 0, 128, 0
        ButtonFace, // the system's button face
        ClosedLoop, // the colour of the closed-loop legend item
        OpenLoopM1  // 254, 223, 10
    };
    enum TMode : std::uint8_t { Obd = 0, Uvo2 = 1, Undecided = 2 };
    static constexpr int kLegendCount = 13;
    static constexpr int kClosedLoopLegend = 10;
    /// The legend group of each item: 0 OBD data, 1 the controller's trims, 2 UVO II.
    static constexpr std::array<int, kLegendCount> kLegendGroups = {0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 2, 2};

    static constexpr int kGroupFolded = 105;
    static constexpr int kGroupUnfolded = 308;
    static constexpr int kGroupUvo2 = 210;
    static constexpr int kGroupObdData = 203;
    static constexpr int kPanelStatus = 22;
    static constexpr int kGroupChoice = 46;

    /// The window's controls as the logic wants them.
    struct TView {
        // The choice.
        bool enabledChecked = false;
        bool radioObdChecked = true;
        bool radioObdEnabled = true;
        bool radioUvo2Checked = false;
        bool radioUvo2Enabled = true;
        // Groups, mode panels and layout.
        bool groupAdaptationVisible = true;
        int groupAdaptationHeight = kGroupFolded;
        bool advancedUnfolded = false;
        bool groupObdDataVisible = true;
        bool panelStatusVisible = true;
        bool panelObdVisible = true;
        bool panelUvo2Visible = false;
        int layoutHeight = 0;
        int layoutMinHeight = 310;
        int clientHeight = 0;
        /// The setting panels shown by the parameter they set.
        std::array<bool, ParamCount> settingPanel{};
        /// The OBD adaptation threshold: 0 hidden, else the number the edit is bound to.
        int thresholdNumber = 0;
        bool thresholdEditEnabled = false;
        bool mixtureEditEnabled = true;
        // Indicators.
        TKolor newFrame = TKolor::Off;
        TKolor status = TKolor::Off;
        std::string statusKey;
        TKolor closedLoop = TKolor::Off;
        std::string closedLoopMark = "CL";
        std::string closedLoopKey;
        bool uvo2LoopVisible = false;
        std::string uvo2LoopMark;
        TKolor uvo2Loop = TKolor::OpenLoopM1;
        bool warmingUp = false;
        TKolor mapState = TKolor::ButtonFace;
        std::string deviation = "--";
        // Enabled parts.
        std::array<bool, kLegendCount> legendEnabled{};
        bool obdDataEnabled = false;
        bool adaptationEnabled = true;
        /// The controls that write the controller's settings or send it a command: off while
        /// a recording is shown, whose model reaches no controller.
        bool settingsEnabled = true;
        bool operator==(const TView&) const = default;
    };

    enum class TWindow : std::uint8_t { Keep, Show, Hide, Close };
    enum class TNoticeKind : std::uint8_t { Warning, Information, MapBoxText, MapBoxPetrolMapState };
    struct TNotice {
        TNoticeKind kind;
        std::string key;
        bool operator==(const TNotice&) const = default;
    };
    /// What the window must do besides redrawing, in order.
    struct TEffects {
        std::vector<std::pair<int, double>> writes;
        std::vector<TNotice> notices;
        TWindow window = TWindow::Keep;
        void Clear() {
            writes.clear();
            notices.clear();
            window = TWindow::Keep;
        }
    };

    TLogikaAutoAdaptacji();

    /// Binding to a model (also to a recording's model). While the binding is frozen only
    /// the parts that do not take the model over run. Another controller's model with both
    /// adaptations hides the window until its OBD link shows it; a binding that keeps the
    /// window's state (`keepsWindow`) leaves it shown or hidden.
    void Bind(const TInput& in, bool keepsWindow = false);
    /// The periodic refresh.
    void Process(const TInput& in);
    /// A refresh that finds no parameter changed would write, tell and show nothing and leave
    /// every state as it is: nothing waits for a box to close, the window's own showing and the
    /// missing-loop warning are settled for this connection state. `obdLinkActive`: 680 is
    /// present and reads 1.
    [[nodiscard]] bool IsAtRest(bool connected, bool obdLinkActive) const;
    void ApplyMode(const TInput& in);
    /// A live-data answer updated the parameters: the new-frame shape blinks.
    void LiveData();

    // User commands; the radio and check-box states are those after the click.
    void ModeClick(const TInput& in, bool obdChecked);
    void EnabledClick(const TInput& in, bool checked);
    void AdvancedClick();
    /// The assistant check box is about to write newValue to its parameter.
    void AssistantValueSet(const TInput& in, double newValue);

    // Events.
    void LambdaTypeChanged(const TInput& in);
    void AdaptationReady(const TInput& in);
    /// A new connection re-arms the once-per-connection notices and the automatic showing.
    void Connected();
    void FileShown();
    /// The shown recording carries adaptation data; `recording` names it (its file), empty
    /// when it has no name. The window opens by itself unless the user closed it for that
    /// same recording before.
    void AdaptationFileShown(const TInput& in, const std::string& recording = {});
    void FileClosed(const TInput& in);
    /// The user closed the window: while a recording with adaptation data is shown, that
    /// recording does not open it by itself again.
    void ClosedByUser();

    /// The closed-loop legend item's colour or state was applied.
    void UpdateClosedLoopIndicator(const TInput& in);
    void UpdateEnabledState(const TInput& in);

    [[nodiscard]] const TView& View() const { return view_; }
    [[nodiscard]] TEffects TakeEffects();
    [[nodiscard]] const TEffects& Effects() const { return effects_; }
    [[nodiscard]] int GetMode() const { return mode_; }
    [[nodiscard]] bool IsRecordingShown() const { return recordingShown_; }
    [[nodiscard]] bool IsBindingFrozen() const { return bindingFrozen_; }
    [[nodiscard]] bool IsFirstBindingDone() const { return firstBindingDone_; }

    /// Equal to 1 (or 0) within 0.0001.
    [[nodiscard]] static bool Reads(const TParam& p, double value);

private:
    [[nodiscard]] static bool Has(const TInput& in, TPar p) { return in.params[p].present; }
    [[nodiscard]] static bool Reads1(const TInput& in, TPar p) {
        return Has(in, p) && Reads(in.params[p], 1.0);
    }
    [[nodiscard]] static bool Reads0(const TInput& in, TPar p) {
        return Has(in, p) && Reads(in.params[p], 0.0);
    }
    [[nodiscard]] static bool Equals(const TInput& in, TPar p, double value) {
        return Has(in, p) && in.params[p].value == value;
    }
    [[nodiscard]] static bool Changed(const TInput& in, TPar p) { return Has(in, p) && in.params[p].changed; }

    void Write(const TInput& in, TPar p, double value);
    void Notice(TNoticeKind kind, const char* key) { effects_.notices.push_back({kind, key}); }
    void NewFrameFrom(const TInput& in);
    void SetObdLegends(bool enabled);
    void EnableObdControls(const TInput& in);
    void UpdateLayoutHeight();
    void UpdateUvoLoopIndicator(const TInput& in);
    void CheckLambdaThreshold(const TInput& in);
    void ApplyModeAs(const TInput& in, std::uint8_t mode);
    /// The option checked and the panel shown are those of the mode.
    void ShowModeChoice();

    TView view_;
    TEffects effects_;

    bool firstBindingDone_ = false;
    std::uint8_t mode_ = Obd;
    bool updating_ = false;
    bool recordingShown_ = false;
    bool bindingFrozen_ = false;
    bool rememberedVisible_ = false;
    /// The adaptation recording shown, and those the user closed the window for.
    std::string shownRecording_;
    std::set<std::string> closedForRecordings_;
    bool newFrameBlink_ = false;
    bool shownOnce_ = false;
    bool noLoopInfoWarned_ = false;
    bool mapBoxShown_ = true;
    bool assistantOffShown_ = true;
    bool thresholdChecked_ = true;
    bool notice1828Pending_ = false;
    bool notice1828Armed_ = true;
    bool notice1892Pending_ = false;
    bool thresholdNoticePending_ = false;
};
