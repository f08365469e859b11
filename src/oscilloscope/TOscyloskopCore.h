#pragma once

#include "OscKeeperTable.h"
#include "RecordingMaps.h"
#include "TCzytnikPlikuRejestratora.h"
#include "TImprovedVCLTimer.h"
#include "TNotifyEventList.h"
#include "TOscSeriesData.h"
#include "TOscilloscopeNavigation.h"
#include "TRecorderChannels.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TAVirtualVark;
class TAVirtualVarkScalarParam;
class TChoicePresenter;
class TCzytnikPlikuOscyloskopu;
class TOpiekunWykresu;

/// What the live oscilloscope knows and decides without a window: the 49 series and their
/// keepers, which parameter each keeper shows, the live recording, the looks of the series
/// and the lists through which other windows follow a shown recording. Where the chart
/// stands within the samples is its `TOscilloscopeNavigation`'s to keep; the core reads the
/// records a move brings into view. The window logic puts it on screen.
class TOscyloskopCore {
    /// Declared first: the names below that stand for its state refer into it.
    TOscilloscopeNavigation navigation_;

public:
    static constexpr int kInjectorSeries = 8;
    /// A live series holds at most this many points plus one.
    static constexpr std::size_t kLiveWindow = 200;

    /// The series other windows show, hide and colour one by one.
    enum TSeries { CisnGazu, CisnMAP, Lambda1, Lambda2, Zasilanie, RPM, Obciazenie, TempGazu, TempReduktora, SeriesCount };

    TOscyloskopCore();
    TOscyloskopCore(const TOscyloskopCore&) = delete;
    TOscyloskopCore& operator=(const TOscyloskopCore&) = delete;
    virtual ~TOscyloskopCore();

    /// Makes the model the source of every keeper: numbers, gates, names and parameters
    /// anew, the live recording started once; a shown recording's title is composed anew in
    /// the language of now. The program binds the view to the live model, and to a shown
    /// recorder file's own model (`GetRecorderModel`) while it is shown. An empty model changes
    /// nothing (false): the view keeps what it was bound to.
    bool Bind(std::shared_ptr<TAVirtualVark> model);
    /// The injection-time series shown in shades of green (gas) and blue (petrol), unless
    /// the indicators have already chosen theirs.
    void ApplyInjectionDefaults();

    /// One live sample: a point for every keeper at the right end of the window, one
    /// record in the live recording. Nothing while not running.
    void AddSample();
    void AppendKeeperSamples(int index);
    void ClearAllSeries();

    // A single series: shown or hidden, and its colour.
    /// Shows or hides the series of keeper `keeper` in `color` (a legend outside the chart).
    void SetKeeperSeriesLook(int keeper, bool active, TColor color);
    /// The keeper that draws one of the nine single series.
    [[nodiscard]] static int KeeperOfSeries(TSeries series);
    void SetWykresCisnGazu(bool active, TColor color) { Set(CisnGazu, active, color); }
    void SetWykresCisnMAP(bool active, TColor color) { Set(CisnMAP, active, color); }
    void SetWykresLambda1(bool active, TColor color) { Set(Lambda1, active, color); }
    void SetWykresLambda2(bool active, TColor color) { Set(Lambda2, active, color); }
    void SetWykresZasilanie(bool active, TColor color) { Set(Zasilanie, active, color); }
    void SetWykresRPM(bool active, TColor color) { Set(RPM, active, color); }
    void SetWykresObciazenie(bool active, TColor color) { Set(Obciazenie, active, color); }
    void SetWykresTempGazu(bool active, TColor color) { Set(TempGazu, active, color); }
    void SetWykresTempReduktora(bool active, TColor color) { Set(TempReduktora, active, color); }

    /// Injection-time series 1..8: series k is shown when flag k is set (a missing flag is
    /// clear); series 1 takes the colour, the others lighter shades of it.
    void SetWykresyCzasBenz(const std::vector<bool>& active, TColor color);
    void SetWykresyCzasGaz(const std::vector<bool>& active, TColor color);
    /// The colours of the eight series, always eight.
    [[nodiscard]] std::vector<TColor> GetWykresyCzasBenzColors() const { return ColorsOf(osckeeper::kCzasBenz1); }
    [[nodiscard]] std::vector<TColor> GetWykresyCzasGazColors() const { return ColorsOf(osckeeper::kCzasGaz1); }

    // What the chart shows: a single series, and which injection-time series.
    [[nodiscard]] bool IsWykresActive(TSeries series) const { return SeriesOf(series).IsActive(); }
    [[nodiscard]] TColor GetWykresColor(TSeries series) const { return SeriesOf(series).GetColor(); }
    [[nodiscard]] std::vector<bool> GetWykresyCzasBenzActive() const { return ActiveOf(osckeeper::kCzasBenz1); }
    [[nodiscard]] std::vector<bool> GetWykresyCzasGazActive() const { return ActiveOf(osckeeper::kCzasGaz1); }

    [[nodiscard]] static std::uint16_t LightnessOf(TColor color);
    [[nodiscard]] static TColor ColorWithLightness(TColor color, std::uint16_t lightness);

    // Recordings.
    /// What the recorder reader needs of the application; its initialiser also builds the
    /// model of a shown oscilloscope file. Without it recordings are not opened.
    void SetRecorderServices(TRecorderFileServices services) { services_ = std::move(services); }
    /// The dialogs that choose a file to open or to save into (not owned).
    void SetChooser(TChoicePresenter* chooser) { chooser_ = chooser; }
    /// Whoever binds the program's windows, told when a recording has been shown (after
    /// `OnFileShown`, before `OnAdaptationDataShown`) and when it has been left (after
    /// `OnFileClosed`): it binds the windows that show a recording, this view among them, to
    /// the recording's model or to the live model again.
    struct TRecordingBinder {
        std::function<void()> shown;
        std::function<void()> left;
    };
    void SetRecordingBinder(TRecordingBinder binder) { binder_ = std::move(binder); }
    /// Shows the recording (a recorder file or an oscilloscope file, recognised by content).
    /// False, leaving what is shown as it was, when another open runs, the file is missing
    /// or a reader refused it (the reader has said why). The file shown before is left only
    /// once the new one has been read. The cursor starts in the middle of the first window,
    /// and the recording's model holds its sample before `OnFileShown` fires. What only other
    /// windows need (see `FinishShowing`) may still wait when it returns.
    [[nodiscard]] bool OpenFile(const std::string& fileName);
    /// As above, for the file `fileName` already opened as `file`: both readers read that
    /// opened file and neither opens it by its name (a file that is not open is refused
    /// with its reason).
    [[nodiscard]] bool OpenFile(const std::string& fileName, const TRegularFile& file);
    /// Back to live data; nothing when no recording is shown.
    void CloseFile();
    /// The part of a recording's show that only other windows need, when it still waits for
    /// the chart's first paint of the recording: the recording's model (an oscilloscope
    /// file's) with the values under the cursor, the search window starting without results,
    /// `OnFileShown`, the binder's binding of the windows that show a recording,
    /// `OnAdaptationDataShown`, `OnRecorderFileShown` and the map chart. Run before anything
    /// that reads or binds what it makes (every bind, open and close, the values at the
    /// cursor); nothing when nothing waits.
    void FinishShowing();
    /// Part of the shown recording's show still waits (`FinishShowing`).
    [[nodiscard]] bool IsShowWaiting() const { return waitingShow_ != nullptr; }
    [[nodiscard]] bool IsFileMode() const { return FileMode; }
    /// The live traces end in values the controller still reports: false from a lost link
    /// (found by `FollowLink`) until the next live sample. A recording is always current.
    [[nodiscard]] bool IsLiveTraceCurrent() const { return FileMode || liveTraceCurrent_; }
    /// Called on every refresh: a live model that is not connected makes the live traces
    /// stale. True when that changed what `IsLiveTraceCurrent` answers.
    bool FollowLink();
    [[nodiscard]] bool IsRecorderFile() const { return RecorderLayout != nullptr; }
    [[nodiscard]] int GetSampleCount() const;
    /// The file model holds the values of sample index (a shown recording only).
    void LoadSample(int index);
    /// The decoded arrays of the shown recorder file, made on first use and kept while it is
    /// shown; null while no recorder file is shown.
    [[nodiscard]] TRecorderChannels* RecorderChannels();
    /// Play: back to live data from a recording (the unsaved live recording kept), or the
    /// live recording and the chart started afresh.
    void ButtonPlayClick();
    /// Stop: live drawing stops; the chart keeps what it shows.
    void ButtonStopClick() { Running = false; }
    /// Rec: saves the live recording, or a copy of the shown recorder file, under a name the
    /// user chooses.
    void ButtonRecClick();
    /// Eject: opens a recording the user chooses.
    void ButtonEjectClick();

    // Navigation of a shown recording: `TOscilloscopeNavigation` keeps it.
    [[nodiscard]] int Width() const { return navigation_.Width(); }
    void ResetView() { navigation_.ResetView(); }
    /// The scroll bar moved to position (clamped to its range).
    void SetScrollPosition(int position) { navigation_.SetScrollPosition(position); }
    void ScrollBarChange() { navigation_.ScrollBarChange(); }
    void NarrowView() { navigation_.NarrowView(); }
    void WidenView() { navigation_.WidenView(); }
    /// A rectangle drawn with the mouse: the chart shows it.
    void ZoomTo(double bottomMin, double bottomMax, double leftMin, double leftMax) {
        navigation_.ZoomTo(bottomMin, bottomMax, leftMin, leftMax);
    }
    /// A rectangle drawn backwards: the view from before the zoom, or the default one.
    void UndoZoom() { navigation_.UndoZoom(); }
    /// The chart was dragged to show bottom from bottomMin.
    void PanTo(double bottomMin) { navigation_.PanTo(bottomMin); }
    /// Centres the window on x and puts the cursor there (a shown recording only).
    void GoToSample(double x) { navigation_.GoToSample(x); }
    /// The file model holds the values at x and its windows are told (a shown recording only).
    void ShowValuesAt(double x);
    /// The file model holds the values under the cursor again, after other samples were
    /// loaded into it (a search), and its windows are told (a shown recording only).
    void ShowCursorValues();
    /// The mouse moved over the chart: the cursor to x, and whether it is in an edge zone.
    void MouseMoved(double x, bool leftEdge, bool rightEdge) { navigation_.MouseMoved(x, leftEdge, rightEdge); }
    void MousePressed() { TimerAutoScroll.SetEnabled(EdgeScrollArmed); }
    void MouseReleased() { TimerAutoScroll.SetEnabled(false); }
    void AutoScrollStep() { navigation_.AutoScrollStep(); }

    // The navigation's state under the names the windows and tests use.
    TOscViewPort& View = navigation_.View;

    /// The model built for the recording on show; null while live data is shown.
    [[nodiscard]] const std::shared_ptr<TAVirtualVark>& GetFileModel() const { return FileVark; }
    /// The model is the one of the recording on show.
    [[nodiscard]] bool IsShownRecording(const TAVirtualVark* model) const {
        return model != nullptr && model == FileVark.get();
    }
    /// A shown recorder file's own model, through which the keepers read it by its
    /// controller's generation; null otherwise (an oscilloscope file is read through the live
    /// model's keepers).
    [[nodiscard]] std::shared_ptr<TAVirtualVark> GetRecorderModel() const {
        return RecorderLayout != nullptr ? FileVark : nullptr;
    }
    void SetFileModel(std::shared_ptr<TAVirtualVark> model) { FileVark = std::move(model); }
    /// The maps that the oscilloscope recording on show carries, which the map chart shows
    /// while it is shown; null while live data or a recorder file (which carries none) is
    /// shown. Set before the windows are bound to the recording, gone before they are bound
    /// to the live model again.
    [[nodiscard]] const TRecordingMaps* GetShownMaps() const { return shownMaps_ ? &*shownMaps_ : nullptr; }
    /// The file of the recording shown; empty while live data are shown.
    [[nodiscard]] const std::string& GetShownFileName() const { return ShownFileName; }
    void SetShownFileName(std::string fileName) { ShownFileName = std::move(fileName); }

    /// The series drawn by the keeper at that position of `Keepers`.
    [[nodiscard]] TOscSeriesData& SeriesAt(int keeper) { return series_.at(static_cast<std::size_t>(keeper)); }
    [[nodiscard]] const TOscSeriesData& SeriesAt(int keeper) const {
        return series_.at(static_cast<std::size_t>(keeper));
    }

    /// A recording is shown (its model exists).
    TNotifyEventList OnFileShown;
    /// The shown recording is a recorder file.
    TNotifyEventList OnRecorderFileShown;
    /// The shown recording carries adaptation data.
    TNotifyEventList OnAdaptationDataShown;
    /// Live data is shown again, or another recording replaces the one shown.
    TNotifyEventList OnFileClosed;
    /// The recording's model received the values at the chart cursor.
    TNotifyEventList OnCursorValues;

    double& CursorX = navigation_.CursorX;
    bool& Zoomed = navigation_.Zoomed;
    /// Bottom-axis maximum and minimum, left-axis minimum and maximum, scroll position.
    std::array<double, 5>& SavedView = navigation_.SavedView;
    std::shared_ptr<TAVirtualVark> VirtualVark;
    bool Running = true;
    /// Width of the bottom axis in samples.
    int& VisiblePoints = navigation_.VisiblePoints;
    int& MaxPoints = navigation_.MaxPoints;
    /// Parameter 1232 of the bound model, recorded with every sample; null without it.
    TAVirtualVarkScalarParam* Adaptation3dOnParam = nullptr;
    bool FileMode = false;
    std::string ShownFileName;
    TStrukturaPlikuOscyloskopu_VarkOscV2_v14 LiveRecording;
    TImprovedVCLTimer TimerZwieksz;
    TImprovedVCLTimer TimerZmniejsz;
    bool InjectionSeriesSet = false;
    bool OpenIdle = true;
    bool& EdgeScrollArmed = navigation_.EdgeScrollArmed;
    bool& ScrollLeft = navigation_.ScrollLeft;
    bool& ScrollRight = navigation_.ScrollRight;
    TImprovedVCLTimer TimerAutoScroll;
    /// Every keeper, in the order the search window counts them.
    std::vector<TOpiekunWykresu*> Keepers;
    std::shared_ptr<TAVirtualVark> FileVark;
    std::unique_ptr<TCzytnikPlikuRejestratora> RecorderReader;
    /// The shown recorder file's layout (owned by `RecorderReader`), or null.
    TStrukturaPlikuRejestratora_v1_0* RecorderLayout = nullptr;

protected:
    /// The steps of a bind.
    virtual void BindModel(const std::shared_ptr<TAVirtualVark>& model);
    /// The chart shows `View` anew.
    virtual void ViewChanged() {}
    /// An open takes a while: the pointer shows it.
    virtual void Busy(bool /*busy*/) {}
    /// The map chart copies its maps into the live recording before it is saved.
    virtual void SaveMapsInto(TStrukturaPlikuOscyloskopu& /*layout*/) {}
    /// The search window starts without results for a recording newly shown, or is closed.
    virtual void SearchFollowsFile() {}
    virtual void CloseSearch() {}
    /// The points of the series changed: the chart redraws once.
    virtual void SeriesChanged() {}
    /// A live sample was added to the series; by default as any change of the points.
    virtual void SamplesAdded() { SeriesChanged(); }
    /// A series was shown, hidden or coloured.
    virtual void LookChanged() {}
    /// Memory no longer needed (the points of the recording shown before), let go here at
    /// once; a window lets it go once it has drawn what replaced it.
    virtual void LetGoLater(std::shared_ptr<void> /*unused*/) {}
    /// The chart shows the recording now: what only other windows need of its show
    /// (`FinishShowing`) runs here at once; a window with a chart on screen runs it once the
    /// chart has painted the recording.
    virtual void FinishShowingLater() { FinishShowing(); }

private:
    void Set(TSeries series, bool active, TColor color);
    void SetInjectorSeries(int first, const std::vector<bool>& active, TColor color);
    [[nodiscard]] const TOscSeriesData& SeriesOf(TSeries series) const;
    [[nodiscard]] std::vector<TColor> ColorsOf(int first) const;
    [[nodiscard]] std::vector<bool> ActiveOf(int first) const;
    void Record();
    /// Shows the layout on the chart; the rest waits (`FinishShowing`), keeping the reader
    /// of an oscilloscope file, whose maps the map chart shows then.
    void ShowFile(TStrukturaPlikuOscyloskopu& layout, std::unique_ptr<TCzytnikPlikuOscyloskopu> reader);
    void ReturnToLive();
    void LeaveShownFile();
    void LoadRecorderWindow();
    [[nodiscard]] bool ChooseFile(bool save, std::string& fileName);
    void SaveRecorderCopy(const std::string& fileName);

    /// Reads records from..from + count - 1 at the end of the series; false at the first
    /// record that cannot be read.
    bool AppendRecords(int from, int count);
    /// The series hold the recorder file's records from `recorderFrom_` on, one per point,
    /// so that a window that moves decodes only the records that enter it.
    bool recorderWindowValid_ = false;
    int recorderFrom_ = 0;
    std::unique_ptr<TRecorderChannels> recorderChannels_;
    TRecorderFileServices services_;
    TChoicePresenter* chooser_ = nullptr;
    TRecordingBinder binder_;
    std::optional<TRecordingMaps> shownMaps_;
    /// What of a recording's show waits for `FinishShowing`.
    struct TWaitingShow {
        bool adaptationData = false;
        /// The reader of an oscilloscope file, let go only once the rest is shown, off the way to
        /// the chart's first paint; null for a recorder file.
        std::unique_ptr<TCzytnikPlikuOscyloskopu> reader;
    };
    std::unique_ptr<TWaitingShow> waitingShow_;
    bool liveTraceCurrent_ = true;
    /// Where the last recording was chosen.
    std::string folder_;

    std::array<TOscSeriesData, osckeeper::kCount> series_;
    std::vector<std::unique_ptr<TOpiekunWykresu>> owned_;
};
