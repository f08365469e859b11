// The map chart's view changer on a chart that keeps its state: the swing between the flat
// and the 3D camera on the fake clock, turning by keys and mouse, the ini section, the axes
// of each view and the themes.

#include "FakeClock.h"
#include "RecordingDialogPresenter.h"
#include "T3DViewChanger.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TGuiWykresMap.h"
#include "Translate.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The comparison is exact, which suits the whole degrees the views use. A failure is reported at
// these lines and not at the caller, so loops add a trace of their own.
void ExpectCamera(const TMapCamera& camera, double elevation, double rotation, double zoom,
                  double perspective) {
    EXPECT_EQ(camera.Elevation, elevation);
    EXPECT_EQ(camera.Rotation, rotation);
    EXPECT_EQ(camera.Zoom, zoom);
    EXPECT_EQ(camera.Perspective, perspective);
}

class ViewChanger : public testing::Test {
protected:
    ViewChanger() {
        // Texts come back as their key in brackets, so the axis titles can be checked without any
        // language file.
        SetTranslateHook([](const std::string& key) { return "[" + key + "]"; });
        auto owned = std::make_unique<RecordingDialogPresenter>();
        // The dialog box takes over the presenter, so its address is kept before the move. It may
        // be used only while that dialog box lives, which the destructor below ends.
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        chart.SetVirtualVark(nullptr); // attaches the series and sets the flat view
        View().Unlock();               // as a controller with the rpm correction would
    }
    ~ViewChanger() override {
        // The dialog box and the translate hook are set globally, so they are reset here to keep
        // them out of the next test. The chart is a member and still exists while this body runs.
        SetDialogBox(nullptr);
        SetTranslateHook({});
    }

    [[nodiscard]] T3DViewChanger& View() { return chart.GetViewChanger(); }
    [[nodiscard]] TMapChart& Chart() const { return chart.GetChart(); }
    // One tick of the 40 ms timer, as the chart's refresh finds it overdue.
    void Tick() {
        // 41 ms is just over the interval, so one Process call finds one tick due. Both steps are
        // needed: advancing the clock alone does not run the chart.
        clock.Advance(41);
        chart.Process();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
        }
    }
    // The series must exist under this name, as the search result is used without a check.
    [[nodiscard]] bool Active(const char* name) const { return Chart().FindSeriesByName(name)->IsActive(); }

    // The clock is declared before the chart, so it exists before the chart is built and is
    // destroyed after it.
    FakeClock clock;
    RecordingDialogPresenter* presenter = nullptr;
    TGuiWykresMap chart{true};
};

TEST_F(ViewChanger, StartsFlat) {
    EXPECT_FALSE(View().Is3DView());
    EXPECT_FALSE(Chart().IsView3D());
    EXPECT_TRUE(Active("WykresMapaBenz"));
    EXPECT_FALSE(Active("Wykres3DMapaKorekcji"));
    // The keys follow the view: in the flat view they edit the curve, and turning is enabled only
    // once the swing to 3D has ended.
    EXPECT_TRUE(chart.IsKeyEditEnabled(TGuiWykresMap::keCurve));
    EXPECT_FALSE(chart.IsKeyEditEnabled(TGuiWykresMap::keRotation));
}

TEST_F(ViewChanger, TheSwingTo3DTakesSevenTicksAndASecondRequestIsIgnored) {
    View().SwitchTo3D(false);
    // The second request comes while the first swing is under way; it must neither restart nor
    // lengthen it, so the tick counts below stay the same.
    View().SwitchTo3D(false);
    EXPECT_TRUE(View().IsAnimating());
    std::vector<double> elevations;
    for (int i = 0; i < 6; ++i) {
        Tick();
        elevations.push_back(Chart().GetCamera().Elevation);
        EXPECT_TRUE(View().IsAnimating()) << "tick " << i;
    }
    // Whole degrees on the way: 360 - 50 x k / 6, truncated.
    EXPECT_EQ(elevations, (std::vector<double>{351, 343, 335, 326, 318, 310}));
    // The sixth tick already reached 310, but the swing still counted as running. The seventh
    // closes it and settles the final camera and series.
    Tick();
    EXPECT_FALSE(View().IsAnimating());
    EXPECT_TRUE(Chart().IsView3D());
    ExpectCamera(Chart().GetCamera(), 310, 335, 80, 100);
    EXPECT_TRUE(Active("Wykres3DMapaKorekcji"));
    EXPECT_FALSE(Active("WykresMapaBenz"));
    EXPECT_EQ(View().GetViewMode(), T3DViewChanger::vmCorrection);
    EXPECT_TRUE(chart.IsKeyEditEnabled(TGuiWykresMap::keRotation));
    // Further ticks must leave the camera alone once the swing is over.
    Ticks(3);
    ExpectCamera(Chart().GetCamera(), 310, 335, 80, 100);
}

TEST_F(ViewChanger, AnImmediateSwitchTo2DDuringASwingIsFlatAtOnce) {
    View().SwitchTo3D(false);
    // Three ticks stop the swing halfway, at elevation 335, when the chart is already drawn in 3D.
    Ticks(3);
    ASSERT_TRUE(Chart().IsView3D());
    View().SwitchTo2D(true);
    EXPECT_FALSE(Chart().IsView3D());
    EXPECT_FALSE(View().IsAnimating());
    EXPECT_TRUE(Active("WykresMapaBenz"));
    // Seven more ticks would be enough for a complete swing, so a swing that had only been paused
    // would show here.
    Ticks(7);
    EXPECT_FALSE(Chart().IsView3D());
}

TEST_F(ViewChanger, TheSwingBackRemembersTheUsersCamera) {
    View().SwitchTo3D(true);
    ASSERT_TRUE(Chart().IsView3D());
    View().RotateByKey(T3DViewChanger::kKeyRight); // 335 - 3
    Tick();
    ExpectCamera(Chart().GetCamera(), 310, 332, 80, 100);
    View().SwitchTo2D(false);
    Ticks(7);
    EXPECT_FALSE(Chart().IsView3D());
    // The immediate switch brings back rotation 332 and not the default 335, so the turned camera
    // was stored when the view went flat.
    View().SwitchTo3D(true);
    ExpectCamera(Chart().GetCamera(), 310, 332, 80, 100);
}

TEST_F(ViewChanger, KeysTurnWithinTheirRangeAndAStepOutsideIsDropped) {
    View().SwitchTo3D(true);
    // The rows build on each other: each starts from the camera the previous one left, so their
    // order matters. A step that would leave the range is dropped whole and not cut to the limit,
    // which is why rotation stays at 359 and does not become 360.
    const struct {
        int key;
        int presses;
        double elevation;
        double rotation;
    } cases[] = {
        {T3DViewChanger::kKeyLeft, 8, 310, 359},  // 335 + 3 x 8
        {T3DViewChanger::kKeyLeft, 1, 310, 359},  // 362 would leave the range: dropped
        {T3DViewChanger::kKeyDown, 25, 358, 359}, // 310 + 2 x 24; 360 is outside
        {T3DViewChanger::kKeyUp, 1, 356, 359},
        {T3DViewChanger::kKeyRight, 30, 356, 272}, // down to 272; 269 is dropped
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.presses; ++i) {
            View().RotateByKey(c.key);
            Tick();
        }
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Chart().GetCamera().Elevation, c.elevation);
        EXPECT_EQ(Chart().GetCamera().Rotation, c.rotation);
    }
}

TEST_F(ViewChanger, KeysWithinOneTickReachTheChartTogether) {
    View().SwitchTo3D(true);
    // Presses are summed up until the next tick: two to the right give 335 - 2 x 3 = 329, one up
    // gives 310 - 2 = 308. The chart's camera keeps its old value in between.
    View().RotateByKey(T3DViewChanger::kKeyRight);
    View().RotateByKey(T3DViewChanger::kKeyRight);
    View().RotateByKey(T3DViewChanger::kKeyUp);
    EXPECT_EQ(Chart().GetCamera().Rotation, 335) << "nothing before the tick";
    Tick();
    EXPECT_EQ(Chart().GetCamera().Rotation, 329);
    EXPECT_EQ(Chart().GetCamera().Elevation, 308);
}

TEST_F(ViewChanger, OnlyTheRightButtonTurnsByMouse) {
    View().SwitchTo3D(true);
    // Without the right button the view does not turn, but the position is still remembered.
    // Otherwise the move at the end would be measured from an older place and turn much further.
    View().RotateByMouse(false, 100, 100);
    View().RotateByMouse(false, 40, 40);
    Tick();
    ExpectCamera(Chart().GetCamera(), 310, 335, 80, 100);
    View().RotateByMouse(true, 31, 36); // dx 9, dy 4 from the last position
    Tick();
    // A fall of 9 in x adds 3 degrees of rotation, and a fall of 4 in y adds 1 degree of
    // elevation.
    EXPECT_EQ(Chart().GetCamera().Rotation, 338);
    EXPECT_EQ(Chart().GetCamera().Elevation, 311);
}

TEST_F(ViewChanger, TheIniCameraIsHeldToItsRange) {
    TCustomIniFile ini;
    // Elevation and rotation are each clipped to 270..360 on their own: 200 becomes 270 and 400
    // becomes 360. Unlike a key step, a loaded value may be exactly 360.
    const struct {
        int elevation;
        int rotation;
        double loadedElevation;
        double loadedRotation;
    } cases[] = {{200, 400, 270, 360}, {300, 320, 300, 320}, {400, 200, 360, 270}};
    for (const auto& c : cases) {
        ini.setValue("Map3D/Elevation3D", c.elevation);
        ini.setValue("Map3D/Rotation3D", c.rotation);
        chart.LoadSettings(ini);
        EXPECT_EQ(View().Get3DCamera().Elevation, c.loadedElevation);
        EXPECT_EQ(View().Get3DCamera().Rotation, c.loadedRotation);
    }
    // The last row is still loaded, so the view opens at 360 and 270, and one press up gives 358.
    View().SwitchTo3D(true);
    View().RotateByKey(T3DViewChanger::kKeyUp);
    Tick();
    // The ini is emptied so that the values read below can only come from the save.
    ini.clear();
    chart.SaveSettings(ini);
    EXPECT_EQ(ini.value("Map3D/Elevation3D").toInt(), 358) << "the chart's present camera while in 3D";
    EXPECT_EQ(ini.value("Map3D/Rotation3D").toInt(), 270);
}

// The camera is the technician's once he has turned the chart, and only then written: every exit
// of an earlier version wrote its default (350, 355), which reads as today's default, and a run in
// which the chart is not turned leaves the ini's camera as it found it, whatever it held. What the
// next start reads is told by a chart made anew on the ini the last one saved.
TEST_F(ViewChanger, TheCameraIsKeptOnlyOnceTheTechnicianTurnedIt) {
    // Only the exact pair (350, 355) is read as the default of old: 350 with 340 counts as a
    // chosen camera and is shown as stored. One press up from the replaced default saves 310 - 2 =
    // 308, and three from a fresh start save 304.
    const struct {
        const char* what;
        std::optional<std::pair<int, int>> stored; // elevation, rotation; none: a fresh ini
        int keyUps;                                // turns in the run, 2 degrees up each
        std::pair<double, double> shown;           // the camera of the run's 3D view
        std::optional<std::pair<int, int>> saved;  // what the ini holds after the exit
        std::pair<double, double> restarted;       // the camera of the next start
    } cases[] = {
        {"a fresh ini, not turned", std::nullopt, 0, {310, 335}, std::nullopt, {310, 335}},
        {"a fresh ini, turned", std::nullopt, 3, {310, 335}, std::pair{304, 335}, {304, 335}},
        {"an earlier default, not turned",
         std::pair{350, 355},
         0,
         {310, 335},
         std::pair{350, 355},
         {310, 335}},
        {"an earlier default, turned", std::pair{350, 355}, 1, {310, 335}, std::pair{308, 335}, {308, 335}},
        {"a camera of the technician's", std::pair{300, 320}, 0, {300, 320}, std::pair{300, 320}, {300, 320}},
        {"the earlier elevation alone", std::pair{350, 340}, 0, {350, 340}, std::pair{350, 340}, {350, 340}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomIniFile ini;
        // With nothing stored the keys stay absent, which is different from storing the default.
        if (c.stored) {
            ini.setValue("Map3D/Elevation3D", c.stored->first);
            ini.setValue("Map3D/Rotation3D", c.stored->second);
        }
        {
            // The block ends this chart's life before the next one is made, so the ini is all that
            // passes between them.
            TGuiWykresMap run{true};
            run.SetVirtualVark(nullptr);
            // A locked view would ignore the switch to 3D below and the chart would stay flat.
            run.GetViewChanger().Unlock();
            run.LoadSettings(ini);
            run.GetViewChanger().SwitchTo3D(true);
            EXPECT_EQ(run.GetChart().GetCamera().Elevation, c.shown.first);
            EXPECT_EQ(run.GetChart().GetCamera().Rotation, c.shown.second);
            for (int i = 0; i < c.keyUps; ++i) {
                run.GetViewChanger().RotateByKey(T3DViewChanger::kKeyUp);
                // The fixture's Tick would run the fixture's own chart, so the clock is advanced
                // and this chart processed by hand.
                clock.Advance(41);
                run.Process();
            }
            run.SaveSettings(ini);
        }
        // A fresh ini must gain no camera key from a run without turning. Where one is expected,
        // both keys are compared.
        EXPECT_EQ(ini.contains("Map3D/Elevation3D"), c.saved.has_value());
        if (c.saved) {
            EXPECT_EQ(ini.value("Map3D/Elevation3D").toInt(), c.saved->first);
            EXPECT_EQ(ini.value("Map3D/Rotation3D").toInt(), c.saved->second);
        }
        // This chart is neither unlocked nor switched to 3D: Get3DCamera gives the loaded camera
        // in the flat view too.
        TGuiWykresMap next{true};
        next.SetVirtualVark(nullptr);
        next.LoadSettings(ini);
        EXPECT_EQ(next.GetViewChanger().Get3DCamera().Elevation, c.restarted.first);
        EXPECT_EQ(next.GetViewChanger().Get3DCamera().Rotation, c.restarted.second);
    }
}

TEST_F(ViewChanger, LockedOrInFileModeItStaysFlat) {
    View().Lock();
    View().SwitchTo3D(false);
    // Seven ticks would complete a swing, so a flat chart here shows that none was started under
    // the lock.
    Ticks(7);
    EXPECT_FALSE(Chart().IsView3D());
    View().Unlock();
    View().SwitchTo3D(true);
    ASSERT_TRUE(Chart().IsView3D());
    // Entering file mode drops a 3D view to flat at once, without ticks.
    View().EnterFileMode();
    EXPECT_FALSE(Chart().IsView3D());
    // The view was unlocked before file mode began, and the request is still refused, even as an
    // immediate one.
    View().SwitchTo3D(true);
    EXPECT_FALSE(Chart().IsView3D());
    View().LeaveFileMode();
    View().Unlock();
    View().SwitchTo3D(true);
    EXPECT_TRUE(Chart().IsView3D());
}

TEST_F(ViewChanger, EachViewHasItsAxes) {
    EXPECT_EQ(Chart().GetAxisTitle(TMapAxis::Left), "[411]");
    EXPECT_EQ(Chart().GetAxisTitle(TMapAxis::Bottom), "[412]");
    EXPECT_EQ(Chart().GetAxisTitle(TMapAxis::Depth), "[414]");
    EXPECT_EQ(Chart().GetAxisMaximum(TMapAxis::Left), 2.55);
    EXPECT_EQ(Chart().GetAxisMaximum(TMapAxis::Bottom), 25.5);

    View().SwitchTo3D(true);
    // The deviation is drawn around zero, so its upright axis runs from -50 to 50, while the flat
    // view's one ends at 2.55.
    View().ShowDeviation3D(true);
    EXPECT_EQ(View().GetViewMode(), T3DViewChanger::vmDeviation);
    EXPECT_EQ(Chart().GetAxisTitle(TMapAxis::Left), "[432] [%]");
    EXPECT_EQ(Chart().GetAxisMinimum(TMapAxis::Left), -50.0);
    EXPECT_EQ(Chart().GetAxisMaximum(TMapAxis::Left), 50.0);
    EXPECT_EQ(Chart().GetAxisTitle(TMapAxis::Bottom), "[413]");
    EXPECT_EQ(Chart().GetAxisMinimum(TMapAxis::Bottom), 10.0);
    EXPECT_TRUE(Active("WykresMapaOdchylka_3Dsurface"));
    EXPECT_FALSE(Active("WykresMapa_3DwskaznikX"));

    // The axes are not fixed to one quantity: the title [412], at the bottom of the flat view, now
    // belongs to the upright axis. The X marker, off for the deviation, comes on as well.
    View().ShowGasMap3D(true);
    EXPECT_EQ(Chart().GetAxisTitle(TMapAxis::Left), "[412]");
    EXPECT_EQ(Chart().GetAxisLabelColor(TMapAxis::Left), 0xFF0000u);
    EXPECT_TRUE(Active("WykresMapa_3DwskaznikX"));
}

TEST_F(ViewChanger, TheCollectionStateLooksStraightDownAndIgnoresTurning) {
    // The view is called straight from the flat chart; no SwitchTo3D is needed first.
    View().ShowCollectionStateView();
    EXPECT_EQ(View().GetViewMode(), T3DViewChanger::vmCollectionState);
    ExpectCamera(Chart().GetCamera(), 270, 360, 80, 0);
    EXPECT_FALSE(Chart().IsAxisVisible(TMapAxis::Left));
    EXPECT_TRUE(Active("WykresMapaWarunkowZebraniaTop_3Dsurface"));
    View().RotateByKey(T3DViewChanger::kKeyRight);
    // The first mouse call gives a starting position and the second a move of 90 each way, so
    // together they would turn a view that accepts turning.
    View().RotateByMouse(true, 0, 0);
    View().RotateByMouse(true, 90, 90);
    // Turns reach the chart only on a tick, so without these ticks the check below would prove
    // nothing.
    Ticks(2);
    ExpectCamera(Chart().GetCamera(), 270, 360, 80, 0);
    for (const auto edit : {TGuiWykresMap::keCurve, TGuiWykresMap::keSurface, TGuiWykresMap::keNeighbour,
                            TGuiWykresMap::keRotation}) {
        EXPECT_FALSE(chart.IsKeyEditEnabled(edit));
    }
    // Leaving for the flat view also resets the mode, so the collection state does not linger as
    // the current view.
    View().SwitchTo2D(true);
    EXPECT_FALSE(Chart().IsView3D());
    EXPECT_EQ(View().GetViewMode(), T3DViewChanger::vmMaps2D);
}

// The camera that looks straight down on the collection state is not the user's: whichever
// view comes after it, the chart looks from the user's 3D camera again.
TEST_F(ViewChanger, TheCollectionStateLeavesTheUsersCameraAsItWas) {
    // The passes share one chart and the user's camera is kept between them, so each pass turns it
    // further. That is why the test compares with the camera it has just read and not with fixed
    // degrees.
    for (const auto& show : std::vector<std::function<void(T3DViewChanger&)>>{
             [](T3DViewChanger& view) { view.ShowCorrectionMap3D(); },
             [](T3DViewChanger& view) { view.ShowPetrolMap3D(true); },
             [](T3DViewChanger& view) { view.ShowDeviation3D(true); }}) {
        View().SwitchTo3D(true);
        View().RotateByKey(T3DViewChanger::kKeyRight);
        Tick();
        // The camera is copied here, because the chart's own one changes as soon as the collection
        // state is shown.
        const TMapCamera turned = Chart().GetCamera();
        ASSERT_LT(turned.Rotation, 335) << "turned by the user";
        View().ShowCollectionStateView();
        ExpectCamera(Chart().GetCamera(), 270, 360, 80, 0);
        // The next view is called directly from the collection state, with no flat view in between
        // that could restore the camera.
        show(View());
        ExpectCamera(Chart().GetCamera(), turned.Elevation, turned.Rotation, 80, 100);
        View().SwitchTo2D(true);
    }
}

// Every binding lays the axes out anew (a change of language among them): seen from straight
// above, the collection state keeps its flat top, so the petrol map's points, which stand above
// it, stay out of sight.
TEST_F(ViewChanger, TheCollectionStateKeepsItsFlatTopWhenTheAxesAreLaidOutAgain) {
    View().ShowCollectionStateView();
    // The first pass checks the axes as the view set them, the second after UpdateAxes has laid
    // them out again.
    for (int layout = 0; layout < 2; ++layout) {
        SCOPED_TRACE(layout);
        EXPECT_FALSE(Chart().IsAxisVisible(TMapAxis::Left));
        // Minimum and maximum are both 0, so the upright axis has no height at all.
        EXPECT_EQ(Chart().GetAxisMinimum(TMapAxis::Left), 0.0);
        EXPECT_EQ(Chart().GetAxisMaximum(TMapAxis::Left), 0.0);
        EXPECT_TRUE(View().IsCollectionStateView());
        View().UpdateAxes();
    }
    View().ShowPetrolMap3D(true);
    EXPECT_TRUE(Chart().IsAxisVisible(TMapAxis::Left));
    EXPECT_EQ(Chart().GetAxisMaximum(TMapAxis::Left), 25.5) << "the petrol map has its height again";
}

TEST_F(ViewChanger, ThemesComeFromTheProgramsOwnFiles) {
    View().SwitchTo3D(true);
    EXPECT_EQ(Chart().GetAppliedThemeName(), "THEME_0") << "the default 3D look";
    View().SwitchTo2D(true);
    EXPECT_EQ(Chart().GetAppliedThemeName(), "THEME_2D");
    // A theme loaded in the flat view is accepted but only kept for 3D: the chart goes on showing
    // THEME_2D until the next switch.
    EXPECT_TRUE(View().LoadTheme("THEME_3"));
    EXPECT_EQ(Chart().GetAppliedThemeName(), "THEME_2D") << "the flat look stays";
    // A theme that cannot be loaded returns false, shows one message box and leaves THEME_3 as the
    // look for 3D.
    EXPECT_FALSE(View().LoadTheme("THEME_9"));
    ASSERT_EQ(presenter->boxes.size(), 1u);
    View().SwitchTo3D(true);
    EXPECT_EQ(Chart().GetAppliedThemeName(), "THEME_3") << "the last look that loaded";

    TMapChartTheme theme;
    std::string error;
    // The first text is not complete JSON; the second is, but its colour cannot be read. Both must
    // make the parser return false.
    EXPECT_FALSE(ParseMapChartTheme("broken", "{\"background\": 12", theme, error));
    EXPECT_FALSE(ParseMapChartTheme("broken", "{\"series\": {\"WykresMapaBenz\": {\"color\": \"blue-ish\"}}}",
                                    theme, error));
    ASSERT_TRUE(ParseMapChartTheme("ok", "{\"background\": \"#102030\", \"series\": {\"A\": {\"size\": 3}}}",
                                   theme, error));
    // The colour is stored with red in the lowest byte, so #102030 becomes 0x302010.
    EXPECT_EQ(theme.Background, 0x302010u);
    EXPECT_EQ(theme.Series.at("A").Size, 3.0);
    // The series gives a size but no colour, and -1 marks the colour as not given.
    EXPECT_EQ(theme.Series.at("A").Color, -1);
}

TEST_F(ViewChanger, OptionsReachTheChart) {
    View().SetShowMapCursor(true);
    EXPECT_TRUE(Chart().FindSeriesByName("Wykres3DWskaznik")->GetMarksVisible());
    // The legend option is set while flat and must still hold after the switch to 3D; set again in
    // 3D, it acts at once.
    View().SetShowLegend(false);
    View().SwitchTo3D(true);
    EXPECT_FALSE(Chart().IsLegendActive());
    View().SetShowLegend(true);
    EXPECT_TRUE(Chart().IsLegendActive());
    // This option does not touch a series: it turns off the chart window's own readout.
    View().SetShowMouseCursor(false);
    EXPECT_FALSE(chart.ReadoutEnabled);
}

TEST(MapChartLogic, CorrectionValuesTakeTheirPaletteEntry) {
    // Only the number of entries matters here, so the colours stay at their default. With 27
    // entries the middle one is 13.
    const std::vector<TColor> palette(27);
    // Values close to zero take the middle entry: 0.4 stays on 13, while 0.6 already goes to 14.
    // Opposite values lie at mirrored entries, such as 46 on 25 and -46 on 1, and values beyond
    // the limits take the end entries, so 60 gives 26.
    const struct {
        double value;
        int index;
    } cases[] = {{-50, 0}, {-46, 1}, {-1, 12}, {-0.4, 13}, {0, 13},  {0.4, 13}, {0.6, 14},
                 {1, 14},  {4, 15},  {46, 25}, {50, 26},   {60, 26}, {-60, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TGuiWykresMap::ColourIndexOfValue(palette, c.value, 50.0, -50.0), c.index) << c.value;
    }
}

TEST(MapChartLogic, FitsBeforeAnyBindingOnTheTenthOfAMillisecondGrid) {
    // A plain chart without the fixture: SetVirtualVark has not been called, so no series are
    // attached, and the fit must work without them.
    TGuiWykresMap fresh;
    fresh.Petrol.Times = {0.0, 2.04, 3.0, 5.0, 7.96};
    fresh.Petrol.Pressures = {0.0, 20.0, 30.0, 50.0, 80.0};
    fresh.ApproximatePetrolMap();
    // Times become tenths of a millisecond, rounded to the nearest: 2.04 gives 20 and 7.96 gives
    // 80. The leading pair of zeros does not count as the start of the fit, which would otherwise
    // be 0.
    EXPECT_EQ(fresh.GetPetrolMap().FitFirst, 20);
    EXPECT_EQ(fresh.GetPetrolMap().FitLast, 80);
    EXPECT_EQ(fresh.GetChart().FindSeriesByName("WykresMapaBenzAproksymacja")->GetCount(), 0)
        << "nothing drawn before the series are attached";
}

} // namespace
