// The oscilloscope frame offscreen: the chart, its traces and buttons as the frame builds
// them, what the first bind wires once, the player's stop and start, the traces drawn
// from the live samples, and what goes on while nobody sees the frame.

#include "ChartLabelTexts.h"
#include "ConnectionOnlyModel.h"
#include "FakeClock.h"
#include "LiveOscRig.h"
#include "LivePace.h"
#include "OscTraceStyles.h"
#include "SteadyRecording.h"
#include "TColorQt.h"
#include "TFormOscyloskopSearch.h"
#include "TFrameOscyloskop.h"
#include "TIlxVarkBitBtn.h"
#include "TInicjalizatorWersji.h"
#include "TModelFactoryTable.h"
#include "TOpiekunWykresu.h"
#include "TOscChartLayer.h"
#include "TOscTraceItem.h"
#include "TVark_v10.h"
#include "Translate.h"
#include "ViewEventLog.h"

#include <QApplication>
#include <QChartView>
#include <QGraphicsLineItem>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

using liveosc::OfflineModel;
using liveosc::Param;

class OscilloscopeFrame : public ::testing::Test {
protected:
    void SetUp() override {
        SetTranslateHook([this](const std::string& key) { return language + key; });
        frame.SetLanguageFileName(std::string(ZEMO_SOURCE_DIR) + "/Lang/English.lng");
        frame.resize(705, 438);
        frame.show();
    }
    void TearDown() override { SetTranslateHook({}); }

    [[nodiscard]] TGuiOscyloskop& Gui() { return frame.GetGuiLogic(); }
    [[nodiscard]] const TOscTraceItem::TTrace& Trace(const char* series) const {
        const std::vector<TOscTraceItem::TTrace>& traces = frame.GetGuiLogic().Traces->Traces();
        for (std::size_t i = 0; i < traces.size(); ++i) {
            if (OscTraceStyles()[i].series == std::string(series)) {
                return traces[i];
            }
        }
        throw std::runtime_error(series);
    }
    /// Shows a recording of 400 samples of the model, written into folder.
    void ShowRecording(const QTemporaryDir& folder) {
        const std::string file = folder.filePath("r.osc").toStdString();
        ASSERT_NO_FATAL_FAILURE(SaveSteadyRecording(model, 400, file));
        ASSERT_TRUE(Gui().OpenFile(file));
    }

    FakeClock clock;
    std::string language = "T";
    std::shared_ptr<TVark_v10> model = OfflineModel();
    TFrameOscyloskop frame{nullptr};
};

TEST_F(OscilloscopeFrame, BuildsTheChartWithItsTracesInTheFormsOrder) {
    EXPECT_EQ(GuiLogicOf<TGuiOscyloskop>().get(), &Gui());
    const std::vector<TOscTraceItem::TTrace>& traces = Gui().Traces->Traces();
    ASSERT_EQ(traces.size(), 49u);
    EXPECT_EQ(traces[0].keeper, 0);
    EXPECT_EQ(traces[10].keeper, 18) << "petrol injection 8 comes first";
    EXPECT_EQ(traces[17].keeper, 11);
    EXPECT_EQ(traces[48].keeper, 38) << "the OBD activity is drawn last";
    const struct {
        const char* series;
        int width;
        Qt::PenStyle style;
        Qt::PenCapStyle cap;
        bool visible;
    } cases[] = {
        {"WykresCisnGazu", 1, Qt::SolidLine, Qt::RoundCap, true},
        {"WykresFakeLine", 1, Qt::SolidLine, Qt::RoundCap, false},
        {"WykresCzasGaz3", 1, Qt::SolidLine, Qt::FlatCap, true},
        {"WykresOBD_PetlaZamknieta", 4, Qt::DotLine, Qt::RoundCap, true},
        {"WykresPracaNaGazie", 8, Qt::SolidLine, Qt::FlatCap, true},
        {"WykresOBD_IloscBledow", 2, Qt::DotLine, Qt::FlatCap, true},
        {"WykresUVO2_OdchylkaPoprawna", 1, Qt::DashLine, Qt::FlatCap, false},
        {"WykresOBD_Aktywnosc", 1, Qt::DashLine, Qt::FlatCap, true},
    };
    for (const auto& c : cases) {
        const TOscTraceItem::TTrace& trace = Trace(c.series);
        EXPECT_EQ(trace.pen.width(), c.width) << c.series;
        EXPECT_EQ(trace.pen.style(), c.style) << c.series;
        EXPECT_EQ(trace.pen.capStyle(), c.cap) << c.series;
        EXPECT_EQ(trace.visible, c.visible) << c.series;
    }
    EXPECT_EQ(Gui().SeriesAt(6).GetColor(), 0x4080FFu) << "the reducer temperature, RGB(255, 128, 64)";
    EXPECT_FALSE(Gui().SeriesAt(8).IsActive()) << "the engine load starts hidden";
    EXPECT_DOUBLE_EQ(Gui().AxisBottom->max(), 200.0);
    EXPECT_DOUBLE_EQ(Gui().AxisLeft->max(), 5.0);
    EXPECT_FALSE(frame.ScrollBar->isVisible());
    EXPECT_FALSE(Gui().KursorOscyloskopu->isVisible());
    EXPECT_FALSE(frame.ButtonZwieksz->isEnabled());
    frame.SetVirtualVark(model); // the buttons' hints are translated as the frame is bound
    EXPECT_EQ(frame.ButtonPlay->toolTip(), "Start the chart");
    EXPECT_EQ(frame.ButtonZmniejsz->toolTip(), "Show a shorter time span");
}

TEST_F(OscilloscopeFrame, TheFirstBindWiresTheControlsOnceAndEveryBindNamesTheChart) {
    EXPECT_TRUE(frame.ButtonLupka->isVisible());
    frame.SetVirtualVark(model);
    EXPECT_TRUE(Gui().ControlsHooked);
    for (TIlxVarkBitBtn* search : {frame.ButtonLupka, frame.ButtonSearchWTyl, frame.ButtonSearchWPrzod}) {
        EXPECT_FALSE(search->isVisible());
    }
    EXPECT_TRUE(frame.ButtonPlay->isVisible());
    EXPECT_EQ(frame.ScrollBar->singleStep(), 5);
    EXPECT_EQ(frame.ScrollBar->pageStep(), 20);
    EXPECT_EQ(frame.ChartOscyloskop->toolTip(), "T1500");
    EXPECT_EQ(Gui().GetWykresyCzasGazColors().front(), 0x008000u) << "green gas injection by default";
    const int recorded = Gui().LiveRecording.Buffer.GetSize();
    ASSERT_EQ(recorded, 527);

    // What the first bind set up is not set up again.
    frame.ScrollBar->setSingleStep(7);
    frame.ButtonZwieksz->setEnabled(true);
    Gui().SetWykresyCzasGaz(std::vector<bool>(8, false), 0x0000FF);
    language = "E";
    frame.SetVirtualVark(model);
    EXPECT_EQ(frame.ScrollBar->singleStep(), 7);
    EXPECT_TRUE(frame.ButtonZwieksz->isEnabled());
    EXPECT_EQ(Gui().GetWykresyCzasGazColors().front(), 0x0000FFu);
    EXPECT_EQ(Gui().LiveRecording.Buffer.GetSize(), recorded);
    EXPECT_EQ(frame.ChartOscyloskop->toolTip(), "E1500");
    EXPECT_EQ(Gui().Keepers[37]->Caption, "E1900 - E1913");

    // An empty model keeps the binding there is.
    frame.SetVirtualVark(nullptr);
    EXPECT_EQ(Gui().VirtualVark, model);
    EXPECT_NE(Gui().Keepers[0]->LiveParam, nullptr);
}

TEST_F(OscilloscopeFrame, StopHoldsTheChartAndPlayStartsChartAndRecordingAfresh) {
    frame.SetVirtualVark(model);
    Gui().AddSample();
    Gui().AddSample();
    frame.ButtonStop->click();
    Gui().AddSample();
    EXPECT_EQ(Gui().SeriesAt(7).Count(), 2u);
    EXPECT_EQ(Gui().LiveRecording.Buffer.GetSize(), 527 + 2 * 185);

    frame.ButtonPlay->click();
    EXPECT_TRUE(Gui().Running);
    EXPECT_EQ(Gui().SeriesAt(7).Count(), 0u);
    EXPECT_EQ(Gui().LiveRecording.Buffer.GetSize(), 527);
    Gui().AddSample();
    EXPECT_EQ(Gui().SeriesAt(7).Count(), 1u);
    EXPECT_EQ(Gui().LiveRecording.Buffer.GetSize(), 527 + 185);
}

TEST_F(OscilloscopeFrame, TheTracesDrawTheLiveWindowAcrossThePlot) {
    frame.SetVirtualVark(model);
    for (int i = 0; i < 250; ++i) {
        Param(*model, 1030).SetValue(1000.0 + 10.0 * (i % 7));
        Param(*model, 680).SetValue(i < 240 ? 1.0 : 0.0);
        Gui().AddSample();
    }
    // The samples of one beat wait for the next: its first refresh draws them all.
    clock.Advance(kLivePaceMs);
    Gui().Process();
    const QRectF plot = frame.Chart->plotArea();
    const TOscTraceItem::TTrace& speed = Trace("WykresRPM");
    ASSERT_EQ(speed.lines.runEnds.size(), 1u);
    EXPECT_LE(speed.lines.points.size(), static_cast<std::size_t>(4 * plot.width() + 8));
    EXPECT_NEAR(speed.lines.points.front().x(), plot.left(), 0.5);
    EXPECT_NEAR(speed.lines.points.back().x(), plot.right(), 0.5);
    EXPECT_TRUE(Trace("WykresOBD_Obroty").lines.points.empty()) << "a hidden series keeps no lines";
    Gui().SeriesAt(37).SetActive(true);
    Gui().SetWykresRPM(true, 0x0000FF); // any change of looks rebuilds the lines
    EXPECT_EQ(Trace("WykresOBD_Obroty").lines.runEnds.size(), 1u) << "the last ten samples are a gap";
    EXPECT_LT(Trace("WykresOBD_Obroty").lines.points.back().x(), plot.right() - 10);
    QImage image(frame.size(), QImage::Format_RGB32);
    frame.render(&image); // painting the traces does not fail
}

TEST_F(OscilloscopeFrame, LiveSamplesAreDrawnOncePerBeatAndAChangeOfLooksAtOnce) {
    // Connected, as it is while samples come: only the pace draws the traces, no lost link.
    const std::shared_ptr<TVark_v10> online = liveosc::OnlineModel();
    frame.SetVirtualVark(online);
    const auto sample = [&](double speed) {
        Param(*online, 1030).SetValue(speed);
        Param(*online, 680).SetValue(1.0);
        Gui().AddSample();
    };
    clock.Advance(kLivePaceMs - clock.NowMs() % kLivePaceMs);
    sample(1000.0);
    const TOscPolylines first = Trace("WykresRPM").lines;
    ASSERT_FALSE(first.points.empty()) << "the first sample of a beat is drawn at once";
    sample(2000.0);
    clock.Advance(kLivePaceMs - 1);
    sample(3000.0);
    EXPECT_TRUE(Trace("WykresRPM").lines.points == first.points) << "the others wait for the next beat";

    clock.Advance(1);
    Gui().Process();
    const TOscPolylines paced = Trace("WykresRPM").lines;
    EXPECT_EQ(paced.points.size(), first.points.size() + 2) << "the next beat draws every sample";
    Gui().Traces->Rebuild();
    EXPECT_TRUE(Trace("WykresRPM").lines.points == paced.points);

    sample(4000.0);
    Gui().SetWykresRPM(true, 0x0000FF);
    EXPECT_EQ(Trace("WykresRPM").lines.points.size(), paced.points.size() + 1)
        << "a change of looks draws at once, with the waiting samples";
}

TEST_F(OscilloscopeFrame, UnseenTheSamplesGoOnAndTheTracesAreBuiltBeforeTheyArePainted) {
    frame.SetVirtualVark(model);
    const auto ticks = [&](int n, double speed) {
        for (int i = 0; i < n; ++i) {
            Param(*model, 1030).SetValue(speed + 10.0 * (i % 7));
            Param(*model, 680).SetValue(1.0);
            Gui().AddSample();
            frame.ProcessLeavingUnseenControls();
            clock.Advance(100); // a live answer every 100 ms
        }
    };
    ticks(250, 1000.0);
    const TOscPolylines seen = Trace("WykresRPM").lines;
    const int recorded = Gui().LiveRecording.Buffer.GetSize();
    const double lastSeen = Gui().SeriesAt(7).GetY(200);

    frame.hide();
    ticks(30, 3000.0);
    ASSERT_EQ(Gui().SeriesAt(7).Count(), 201u);
    EXPECT_GT(Gui().SeriesAt(7).GetY(200), lastSeen) << "the samples go on unseen";
    EXPECT_EQ(Gui().LiveRecording.Buffer.GetSize(), recorded + 30 * 185) << "and so does the recording";
    EXPECT_TRUE(Trace("WykresRPM").lines.points == seen.points) << "the lines nobody sees wait";

    // Shown again, the chart draws the samples it missed.
    const auto builtAnew = [&](const TOscPolylines& lines) {
        Gui().Traces->Rebuild();
        return lines.points == Trace("WykresRPM").lines.points &&
               lines.runEnds == Trace("WykresRPM").lines.runEnds;
    };
    frame.show();
    const TOscPolylines shown = Trace("WykresRPM").lines;
    EXPECT_FALSE(shown.points == seen.points);
    EXPECT_TRUE(builtAnew(shown)) << "built as the chart is shown";

    // Rendered without being seen, it never paints stale lines either.
    frame.hide();
    ticks(30, 2000.0);
    QImage image(frame.size(), QImage::Format_RGB32);
    frame.render(&image);
    const TOscPolylines rendered = Trace("WykresRPM").lines;
    frame.show();
    EXPECT_TRUE(builtAnew(rendered));
}

/// The frame as the technician sees it, against the frame with every item of the chart
/// painted anew: a picture of the chart's own items that missed a change of theirs differs.
bool LooksAsPaintedAnew(TFrameOscyloskop& frame, const QImage& shown) {
    QImage painted(frame.size(), QImage::Format_RGB32);
    frame.ChartLayer->setEnabled(false);
    frame.render(&painted);
    frame.ChartLayer->setEnabled(true);
    return shown == painted;
}

QImage Shown(TFrameOscyloskop& frame) {
    QImage shown(frame.size(), QImage::Format_RGB32);
    frame.render(&shown);
    return shown;
}

// Live samples change the traces only: a beat paints them over one picture of the grid, the
// axes and their numbers, which is made again only when the chart itself changes, and the
// frame looks exactly as with every item painted anew.
// An open moves the axes, the scroll bar and the series many times over before anything is
// painted: the lines of the recording are built once, and they are the ones its points give.
TEST_F(OscilloscopeFrame, AnOpenBuildsTheLinesOfTheRecordingOnce) {
    InstallLogicCreators();
    TInicjalizatorWersji initialiser;
    Gui().SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    frame.SetVirtualVark(model);
    QApplication::processEvents();
    const int before = Gui().Traces->Builds();
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(ShowRecording(folder));
    EXPECT_EQ(Gui().Traces->Builds() - before, 1);
    const TOscPolylines opened = Trace("WykresRPM").lines;
    ASSERT_FALSE(opened.points.empty());
    Gui().Traces->Rebuild();
    EXPECT_TRUE(opened.points == Trace("WykresRPM").lines.points);
    EXPECT_TRUE(opened.runEnds == Trace("WykresRPM").lines.runEnds);
}

TEST_F(OscilloscopeFrame, ABeatPaintsTheTracesOverThePictureOfTheChartsOwnItems) {
    // As little room in Qt's pixmap cache as a large screen's chart leaves.
    const int cacheLimit = QPixmapCache::cacheLimit();
    QPixmapCache::setCacheLimit(64);
    QPixmapCache::clear();
    InstallLogicCreators();
    TInicjalizatorWersji initialiser;
    Gui().SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    frame.SetVirtualVark(model);
    const auto beat = [&](int samples, double speed) {
        for (int i = 0; i < samples; ++i) {
            Param(*model, 1030).SetValue(speed + 400.0 * (i % 5));
            Param(*model, 680).SetValue(1.0);
            Gui().AddSample();
        }
        clock.Advance(kLivePaceMs);
        Gui().Process();
    };
    beat(230, 1000.0);
    // The chart's items are first painted without a picture; the first picture then finds no
    // room in the cache and makes room for the next.
    (void)Shown(frame);
    (void)Shown(frame);
    QImage before = Shown(frame);
    const int made = frame.ChartLayer->Pictures();
    ASSERT_GE(made, 1);
    for (int i = 0; i < 3; ++i) {
        beat(2, 2000.0 + 300.0 * i);
        const QImage shown = Shown(frame);
        EXPECT_FALSE(shown == before) << "the traces move on";
        before = shown;
    }
    EXPECT_EQ(frame.ChartLayer->Pictures(), made) << "the chart's items are not painted for the traces";
    EXPECT_TRUE(LooksAsPaintedAnew(frame, before));

    // Whatever changes the chart itself is painted on screen from its items, without waiting
    // for a picture of megabytes, and is in the picture the paint after makes: no stale grid
    // or numbers.
    TOscyloskopCore recorder;
    (void)recorder.Bind(model);
    for (int i = 0; i < 400; ++i) {
        Param(*model, 1030).SetValue(1000.0 + 7.0 * i);
        recorder.AddSample();
    }
    QTemporaryDir folder;
    const std::string file = folder.filePath("r.osc").toStdString();
    ASSERT_TRUE(recorder.LiveRecording.SaveToFile(file));
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a recording shown", [&] { ASSERT_TRUE(Gui().OpenFile(file)); }},
        {"scrolled", [&] { frame.ScrollBar->setValue(150); }},
        {"zoomed", [&] { Gui().ZoomTo(160.0, 190.0, 0.5, 2.5); }},
        {"the zoom undone", [&] { Gui().UndoZoom(); }},
        {"resized",
         [&] {
             frame.resize(760, 300);
             QApplication::processEvents();
         }},
        {"live again", [&] { frame.ButtonPlay->click(); }},
    };
    for (const auto& [what, change] : changes) {
        (void)Shown(frame);
        (void)Shown(frame);
        const int pictures = frame.ChartLayer->Pictures();
        const int withoutPicture = frame.ChartLayer->PaintsWithoutPicture();
        change();
        // The paint on screen.
        QApplication::processEvents();
        EXPECT_EQ(frame.ChartLayer->Pictures(), pictures) << what;
        EXPECT_GT(frame.ChartLayer->PaintsWithoutPicture(), withoutPicture) << what;
        const QImage shown = Shown(frame);
        EXPECT_EQ(frame.ChartLayer->Pictures(), pictures + 1) << what;
        EXPECT_TRUE(LooksAsPaintedAnew(frame, shown)) << what;
    }

    // Over a recording the cursor follows the mouse at once, over the same picture.
    ASSERT_TRUE(Gui().OpenFile(file));
    QApplication::processEvents(); // the chart lays itself out, which Qt leaves to the event loop
    QImage last = Shown(frame);
    const int beforeCursor = frame.ChartLayer->Pictures();
    const QRectF area = frame.Chart->plotArea();
    for (const double at : {0.3, 0.6}) {
        const QPointF point(area.left() + at * area.width(), area.center().y());
        QTest::mouseMove(frame.ChartOscyloskop->viewport(), frame.ChartOscyloskop->mapFromScene(point));
        const QImage shown = Shown(frame);
        EXPECT_FALSE(shown == last) << "the cursor moves at once";
        last = shown;
    }
    EXPECT_EQ(frame.ChartLayer->Pictures(), beforeCursor);
    EXPECT_TRUE(LooksAsPaintedAnew(frame, last));
    QPixmapCache::setCacheLimit(cacheLimit);
}

/// Adds "paint" to the log at every paint of the widget.
class PaintLog final : public QObject {
public:
    PaintLog(QWidget* widget, std::vector<std::string>& log) : widget_(widget), log_(log) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            log_.emplace_back("paint");
        }
        return false;
    }

private:
    QWidget* widget_;
    std::vector<std::string>& log_;
};

// On screen the chart paints a recording before the windows that follow recordings are told of
// it (the map chart among them, which then shows its maps); a frame nobody sees tells them at
// once. Whatever comes
// before that paint and needs the rest of the show (a close, a bind, the values at a place, the
// program's refresh, the chart leaving the screen) has it done first, once.
TEST_F(OscilloscopeFrame, TheWindowsThatFollowARecordingAreToldOnceItsChartIsPainted) {
    InstallLogicCreators();
    TInicjalizatorWersji initialiser;
    Gui().SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    frame.SetVirtualVark(model);
    osctest::EventLog events(Gui());
    std::vector<std::string>& log = events.log;
    const PaintLog paints(frame.ChartOscyloskop->viewport(), log);
    QTemporaryDir folder;
    const std::string file = folder.filePath("r.osc").toStdString();
    ASSERT_NO_FATAL_FAILURE(SaveSteadyRecording(model, 400, file));
    const std::vector<std::string> told = {"cursor", "shown"};
    const struct {
        const char* what;
        bool seen;
        std::function<void()> before;
        std::vector<std::string> told;
        /// The chart paints the recording before anything is told.
        bool paintedFirst;
    } cases[] = {
        {"seen, nothing before the paint", true, [] {}, told, true},
        {"not seen", false, [] {}, told, false},
        {"closed",
         true,
         [&] { Gui().CloseFile(); },
         {"cursor", "shown", "cursor", "closed"},
         false},
        {"bound", true, [&] { frame.SetVirtualVark(model); }, told, false},
        {"the values at a place",
         true,
         [&] { Gui().ShowValuesAt(10.0); },
         {"cursor", "shown", "cursor"},
         false},
        {"the program's refresh", true, [&] { frame.Process(); }, told, false},
        {"the chart hidden", true, [&] { frame.hide(); }, told, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame.setVisible(c.seen);
        QApplication::processEvents();
        Gui().CloseFile();
        log.clear();
        ASSERT_TRUE(Gui().OpenFile(file));
        EXPECT_EQ(Gui().IsShowWaiting(), c.seen);
        EXPECT_EQ(Gui().GetFileModel() != nullptr, !c.seen);
        c.before();
        QApplication::processEvents();
        EXPECT_FALSE(Gui().IsShowWaiting());
        const auto firstPaint = std::find(log.begin(), log.end(), "paint");
        EXPECT_EQ(firstPaint == log.begin(), c.paintedFirst);
        std::vector<std::string> toldOf = log;
        std::erase(toldOf, "paint");
        EXPECT_EQ(toldOf, c.told);
        EXPECT_EQ(Gui().GetFileModel() != nullptr, Gui().IsFileMode());
    }
}

/// The search window, counting its refreshes.
class CountedSearch : public TFormOscyloskopSearch {
public:
    using TFormOscyloskopSearch::TFormOscyloskopSearch;
    int refreshes = 0;

protected:
    void ProcessWindow() override { ++refreshes; }
};

TEST_F(OscilloscopeFrame, UnseenItRestsUnlessTheSearchWindowIsShown) {
    frame.SetVirtualVark(model);
    CountedSearch search(nullptr);
    // As the main window hands the oscilloscope its search window.
    frame.GetGuiLogic().SetSearchWindow(
        [] { return dynamic_cast<TFormOscyloskopSearch*>(FindProgramWindow("TFormOscyloskopSearch")); });
    const auto programTicks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frame.ProcessLeavingUnseenControls();
        }
    };
    programTicks(2);
    EXPECT_EQ(search.refreshes, 2) << "seen, the frame refreshes the search window";

    frame.hide();
    programTicks(3);
    EXPECT_EQ(search.refreshes, 2) << "unseen, with the search window closed, nothing to do";
    EXPECT_TRUE(frame.ProcessLeavingUnseenControls()) << "until a window is shown";
    search.show();
    programTicks(2);
    EXPECT_FALSE(frame.ProcessLeavingUnseenControls()) << "awake while the search window is shown";
    EXPECT_EQ(search.refreshes, 5) << "a shown search window is refreshed while the frame is hidden";
    search.hide();
    programTicks(1);
    frame.Process(); // the owner's own refresh is never left out
    EXPECT_EQ(search.refreshes, 6);
    frame.show();
    programTicks(1);
    EXPECT_EQ(search.refreshes, 7);
}

TEST(OscilloscopeFrameGone, TheLogicKeptBeyondTheFrameSamplesWithoutItsControls) {
    std::shared_ptr<TGuiOscyloskop> kept;
    const std::shared_ptr<TVark_v10> model = OfflineModel();
    {
        TFrameOscyloskop frame(nullptr);
        frame.SetVirtualVark(model);
        kept = GuiLogicOf<TGuiOscyloskop>();
    }
    EXPECT_EQ(GuiLogicOf<TGuiOscyloskop>(), nullptr);
    kept->AddSample();
    kept->SetWykresRPM(false, 0);
    kept->SetVirtualVark(model);
    EXPECT_EQ(kept->SeriesAt(7).Count(), 1u);
}

// The traces end where the link ended: from a lost link until the next live sample they are
// drawn in grey, not as an engine that still runs.
TEST_F(OscilloscopeFrame, TheLiveTracesAreGreyFromALostLinkUntilTheNextLiveSample) {
    const auto link = std::make_shared<ConnectionOnlyModel>(true);
    frame.SetVirtualVark(link);
    frame.Process();
    const TOscTraceItem::TTrace& trace = Trace("WykresCisnGazu");
    const QColor colour = ToQColor(Gui().SeriesAt(trace.keeper).GetColor());
    ASSERT_EQ(Gui().Traces->PenColor(trace), colour);

    link->SetConnected(false);
    frame.Process();
    EXPECT_FALSE(Gui().IsLiveTraceCurrent());
    const QColor grey = Gui().Traces->PenColor(trace);
    EXPECT_NE(grey, colour);
    EXPECT_EQ(grey.saturation(), 0);

    link->SetConnected(true);
    frame.Process();
    EXPECT_EQ(Gui().Traces->PenColor(trace), grey) << "connected again, before a live sample";
    Gui().AddSample();
    EXPECT_TRUE(Gui().IsLiveTraceCurrent());
    EXPECT_EQ(Gui().Traces->PenColor(trace), colour);
}

TEST_F(OscilloscopeFrame, TheMouseFoldsTheToolBarZoomsAndIgnoresTheWheel) {
    InstallLogicCreators();
    TInicjalizatorWersji initialiser;
    Gui().SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    frame.SetVirtualVark(model);
    QWidget* plot = frame.ChartOscyloskop->viewport();
    const QRectF area = frame.Chart->plotArea();
    const QPoint middle = frame.ChartOscyloskop->mapFromScene(area.center());

    QTest::mouseClick(plot, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(frame.ButtonPlay->isVisible()) << "a click folds the tool bar";
    QTest::mouseClick(plot, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(frame.ButtonPlay->isVisible());
    EXPECT_FALSE(frame.ButtonLupka->isVisible()) << "the search only for a shown recording";

    // A recording of 400 samples.
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(ShowRecording(folder));
    EXPECT_TRUE(frame.ScrollBar->isVisible());
    EXPECT_EQ(frame.ScrollBar->maximum(), 200);
    EXPECT_TRUE(frame.ButtonZwieksz->isEnabled());
    EXPECT_TRUE(frame.ButtonLupka->isVisible());
    frame.ScrollBar->setValue(150);
    EXPECT_DOUBLE_EQ(Gui().AxisBottom->min(), 150.0);

    QWheelEvent wheel(QPointF(middle), frame.ChartOscyloskop->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &wheel);
    EXPECT_DOUBLE_EQ(Gui().AxisBottom->min(), 150.0) << "the wheel does nothing";

    const QPoint from = frame.ChartOscyloskop->mapFromScene(area.topLeft() + QPointF(area.width() / 4, 10));
    const QPoint to = frame.ChartOscyloskop->mapFromScene(area.bottomRight() - QPointF(area.width() / 4, 10));
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
    EXPECT_TRUE(Gui().Zoomed);
    EXPECT_NEAR(Gui().AxisBottom->min(), 200.0, 2.0);
    EXPECT_NEAR(Gui().AxisBottom->max(), 300.0, 2.0);
    QTest::mousePress(plot, Qt::LeftButton, {}, to);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, from);
    EXPECT_FALSE(Gui().Zoomed) << "a rectangle drawn backwards undoes the zoom";
    EXPECT_DOUBLE_EQ(Gui().AxisBottom->min(), 150.0);
    EXPECT_DOUBLE_EQ(Gui().AxisBottom->max(), 350.0);

    // The right button drags the window; a button held at the left edge scrolls it back.
    const QPoint right = frame.ChartOscyloskop->mapFromScene(area.center() + QPointF(area.width() / 4, 0));
    QTest::mousePress(plot, Qt::RightButton, {}, right);
    QTest::mouseMove(plot, middle);
    QTest::mouseRelease(plot, Qt::RightButton, {}, middle);
    EXPECT_NEAR(Gui().AxisBottom->min(), 200.0, 2.0);
    EXPECT_EQ(frame.ScrollBar->value(), static_cast<int>(Gui().AxisBottom->min()));
    const QPoint edge = frame.ChartOscyloskop->mapFromScene(QPointF(area.left() - 3, area.center().y()));
    QTest::mouseMove(plot, edge);
    QTest::mousePress(plot, Qt::LeftButton, {}, edge);
    EXPECT_TRUE(Gui().TimerAutoScroll.GetEnabled());
    const int before = frame.ScrollBar->value();
    Gui().TimerAutoScroll.OnTick();
    EXPECT_EQ(frame.ScrollBar->value(), before - 5);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, edge);
    EXPECT_FALSE(Gui().TimerAutoScroll.GetEnabled());

    frame.ButtonPlay->click();
    EXPECT_FALSE(Gui().IsFileMode());
    EXPECT_FALSE(frame.ScrollBar->isVisible());
    EXPECT_FALSE(frame.ButtonLupka->isVisible());
}

// A click on the search button over a shown recording opens the search window and nothing
// else: the cursor stays on its sample and the tool bar stays unfolded, also when the
// button's mouse events reach the chart beneath it.
TEST_F(OscilloscopeFrame, AClickOnTheSearchButtonOpensTheSearchWindowAndLeavesTheCursor) {
    InstallLogicCreators();
    TInicjalizatorWersji initialiser;
    Gui().SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
    frame.SetVirtualVark(model);
    TFormOscyloskopSearch search(nullptr);
    // As the main window hands them to each other.
    Gui().SetSearchWindow(
        [] { return dynamic_cast<TFormOscyloskopSearch*>(FindProgramWindow("TFormOscyloskopSearch")); });
    search.SetOscilloscope([] { return GuiLogicOf<TGuiOscyloskop>(); });
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(ShowRecording(folder));
    QApplication::processEvents(); // the chart lays itself out

    QWidget* plot = frame.ChartOscyloskop->viewport();
    const QRectF area = frame.Chart->plotArea();
    QTest::mouseMove(plot,
                     frame.ChartOscyloskop->mapFromScene(QPointF(area.right() - 20, area.center().y())));
    const double cursor = Gui().View.cursorX;
    ASSERT_GT(cursor, 150.0) << "the cursor follows the mouse over the chart";

    for (TIlxVarkBitBtn* button : {frame.ButtonLupka, frame.ButtonSearchWTyl, frame.ButtonPlay}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_TRUE(button->isVisible());
        const QPoint under = plot->mapFrom(&frame, button->mapTo(&frame, button->rect().center()));
        // Sent to the chart itself, as an event that passed the button by would come.
        QMouseEvent move(QEvent::MouseMove, QPointF(under), QPointF(plot->mapToGlobal(under)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        QTest::mouseClick(plot, Qt::LeftButton, {}, under);
        EXPECT_EQ(Gui().View.cursorX, cursor);
        EXPECT_TRUE(frame.ButtonPlay->isVisible()) << "the tool bar stays unfolded";
    }

    // The click as the window system delivers it: the pointer comes onto the button and
    // clicks it.
    QWindow* window = frame.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint button = frame.ButtonLupka->mapTo(&frame, frame.ButtonLupka->rect().center());
    QTest::mouseMove(window, button);
    QTest::mouseClick(window, Qt::LeftButton, {}, button);
    QApplication::processEvents();
    EXPECT_TRUE(search.isVisible());
    EXPECT_EQ(Gui().View.cursorX, cursor);
    EXPECT_TRUE(Gui().IsFileMode());
}

TEST_F(OscilloscopeFrame, TheAxesShowTheirNumbersWithTheDecimalComma) {
    frame.resize(800, 400);
    frame.show();
    const QStringList texts = ChartTexts(*frame.Chart);
    EXPECT_FALSE(DecimalNumbers(texts, QLatin1Char(',')).isEmpty()) << texts.join(' ').toStdString();
    EXPECT_TRUE(DecimalNumbers(texts, QLatin1Char('.')).isEmpty()) << texts.join(' ').toStdString();
}

// The left axis's numbers as drawn, at the heights the frame gets from a short page of the
// program's own window to a maximised one: each whole, never shortened to "...", in the
// decimal comma, and as many as the height gives room for.
TEST_F(OscilloscopeFrame, TheLeftAxisNumbersAreWholeAtEveryHeight) {
    struct TCase {
        int height;
        int fewestNumbers;
    };
    for (const TCase& at : {TCase{150, 3}, TCase{220, 5}, TCase{300, 6}, TCase{438, 11}, TCase{900, 11}}) {
        frame.resize(705, at.height);
        // The new plot height sets the step, which lays the axis out once more.
        QApplication::processEvents();
        const QStringList texts = ChartTexts(*frame.Chart);
        const QStringList numbers = DecimalNumbers(texts, QLatin1Char(','));
        const std::string drawn = std::to_string(at.height) + ": " + texts.join(' ').toStdString();
        EXPECT_GE(numbers.size(), at.fewestNumbers) << drawn;
        const auto shortened = std::count_if(texts.cbegin(), texts.cend(), [](const QString& text) {
            return text.endsWith(QStringLiteral("...")) || text.endsWith(QChar(0x2026));
        });
        EXPECT_EQ(shortened, 0) << drawn;
    }
}

} // namespace
