// The map chart's view buttons, the clearing of the maps the controller collects, and the
// maps of an oscilloscope recording.

#include "TGuiWykresMap.h"

#include "MessageBoxFlags.h"
#include "RecordingMaps.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TKontrolerAplikacji.h"
#include "TVVPar_template3DMap.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QWidget>

namespace {

// WatchMapClears looks the petrol request up in ModelV2 by this key. The gas key differs in the
// second value alone, so exchanging the two would clear the wrong map.
const TOwnRequestV2 kPetrolMapClear{0x2A, 0x01};
const TOwnRequestV2 kGasMapClear{0x2A, 0x02};

// Callers pass controls straight from Controls, where a button may be null, so the check sits here
// once.
void SetShown(QWidget* widget, bool shown) {
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

// Puts exactly `down` down (none for null): an exclusive group would refuse to let its last
// button up.
void SetDownOnly(const std::array<QAbstractButton*, 5>& buttons, QAbstractButton* down) {
    for (QAbstractButton* button : buttons) {
        if (button == nullptr) {
            continue;
        }
        QButtonGroup* group = button->group();
        const bool exclusive = group != nullptr && group->exclusive();
        // Exclusivity is lifted button by button because each may sit in a different group or in
        // none. It is restored only where it was on, so a group that was not exclusive stays that
        // way.
        if (exclusive) {
            group->setExclusive(false);
        }
        button->setChecked(button == down);
        if (exclusive) {
            group->setExclusive(true);
        }
    }
}

QString Text(const char* key) {
    return QString::fromStdString(::Translate(key));
}

} // namespace

// Derives the buttons from what ViewChanger reports, not from the last click, so it has to run
// after each change of view made here.
void TGuiWykresMap::UpdateViewButtons() {
    const TControls& c = Controls;
    const std::array<QAbstractButton*, 5> buttons = {c.ButtonShowMapa, c.ButtonShowBenz, c.ButtonShowGaz,
                                                     c.ButtonShowOdchylka, c.ButtonShowStan};
    // They choose among 3D views: the flat view has none of them.
    if (!ViewChanger->IsGoing3D()) {
        for (QAbstractButton* button : buttons) {
            SetShown(button, false);
        }
        return;
    }
    // Both map parameters are needed: with only one of them present all four map buttons are
    // hidden, even the one of the map that exists.
    const bool maps = ParPetrolMap3D != nullptr && ParGasMap3D != nullptr;
    for (QAbstractButton* button : {c.ButtonShowMapa, c.ButtonShowBenz, c.ButtonShowGaz, c.ButtonShowOdchylka}) {
        SetShown(button, maps);
    }
    SetShown(c.ButtonShowStan, maps && ParAdaptation3DOn != nullptr);

    QAbstractButton* down = nullptr;
    // The first test that holds wins, so at most one button is chosen. If none holds, down stays
    // null and SetDownOnly lets them all up.
    if (ViewChanger->IsCorrectionSurfaceShown()) {
        down = c.ButtonShowMapa;
    } else if (ViewChanger->IsPetrolMapView()) {
        down = c.ButtonShowBenz;
    } else if (ViewChanger->IsGasMapView()) {
        down = c.ButtonShowGaz;
    } else if (ViewChanger->IsDeviationView()) {
        down = c.ButtonShowOdchylka;
    } else if (ViewChanger->IsCollectionStateView()) {
        down = c.ButtonShowStan;
    }
    SetDownOnly(buttons, down);
    SetShown(c.ButtonKasujMapeOdObrotow, ViewChanger->IsCorrectionSurfaceShown());
}

void TGuiWykresMap::LayOutViewButtons() {
    TControls& c = Controls;
    // Without an application object the captions are shortened, as for any language file whose
    // name does not contain the searched text.
    const TKontrolerAplikacji* application = GetKontrolerAplikacji();
    const bool wholeTexts =
        application != nullptr && application->GetLanguageFile().find("Chinese.lng") != std::string::npos;
    const struct {
        QAbstractButton* button;
        const char* caption;
        const char* hint;
    } views[] = {{c.ButtonShowBenz, "430", "430_H"},
                 {c.ButtonShowGaz, "431", "431_H"},
                 {c.ButtonShowOdchylka, "432", "432_H"},
                 {c.ButtonShowMapa, "433", "433_H"}};
    for (const auto& view : views) {
        if (view.button == nullptr) {
            continue;
        }
        const QString caption = Text(view.caption);
        if (wholeTexts) {
            // The cast drops the fraction: a ViewButtonWidth of 24 gives 43.2 and so 43 pixels.
            view.button->setFixedWidth(static_cast<int>(ViewButtonWidth * 1.8));
            view.button->setText(caption);
        } else {
            view.button->setFixedWidth(ViewButtonWidth);
            // Only the first character fits the narrow button; the tooltip set below carries the
            // longer explanation.
            view.button->setText(caption.left(1));
        }
        view.button->setToolTip(Text(view.hint));
    }
    // Measures with the font of the position label when there is one, otherwise with the
    // application's default font.
    const QFontMetrics metrics = c.LebelPozycjaWskX != nullptr ? c.LebelPozycjaWskX->fontMetrics()
                                                              : QFontMetrics(QFont());
    // A tool button needs room for its frame beyond the text.
    const auto fit = [&metrics](QAbstractButton* button, int spare) {
        // The wider of the two needs wins: a text of 40 pixels with 2 spare asks for 42, but a
        // size hint of 50 makes the button 50 wide. The text must be set before this runs, since
        // both values depend on it.
        button->setFixedWidth(
            std::max(metrics.horizontalAdvance(button->text()) + spare, button->sizeHint().width()));
    };
    if (QAbstractButton* state = c.ButtonShowStan) {
        state->setText(Text("434"));
        state->setToolTip(Text("434_H"));
        fit(state, 2);
        // Placed against the right edge of the petrol button, whose width the loop above has just
        // set; moving it before the loop would use the old width.
        if (c.ButtonShowBenz != nullptr) {
            state->move(c.ButtonShowBenz->x() + c.ButtonShowBenz->width(), c.ButtonShowBenz->y());
        }
    }
    if (QAbstractButton* clear = c.ButtonKasujMapeOdObrotow) {
        clear->setText(Text("421"));
        clear->setToolTip(Text("485_H"));
        fit(clear, 4);
        // The same placement against the correction map button, again relying on the width set in
        // the loop.
        if (c.ButtonShowMapa != nullptr) {
            clear->move(c.ButtonShowMapa->x() + c.ButtonShowMapa->width(), c.ButtonShowMapa->y());
        }
    }
}

// Sets the buttons first, switches the view, then lets UpdateViewButtons put them down again from
// the state ViewChanger really reached. If the switch did not take, the buttons therefore follow
// the view and not the click.
void TGuiWykresMap::ShowView(QAbstractButton* down, bool petrol, bool gas, bool deviation) {
    const TControls& c = Controls;
    SetDownOnly({c.ButtonShowMapa, c.ButtonShowBenz, c.ButtonShowGaz, c.ButtonShowOdchylka, c.ButtonShowStan},
                down);
    // Exactly the chosen map on, the others off.
    ViewChanger->ShowPetrolMap3D(petrol);
    ViewChanger->ShowGasMap3D(gas);
    ViewChanger->ShowDeviation3D(deviation);
    // All three flags false is how OnShowCorrectionMapClick asks for the correction surface; there
    // is no flag of its own for it.
    if (!petrol && !gas && !deviation) {
        ViewChanger->ShowCorrectionMap3D();
    }
    UpdateViewButtons();
}

void TGuiWykresMap::OnShowPetrolClick() {
    ShowView(Controls.ButtonShowBenz, true, false, false);
}

void TGuiWykresMap::OnShowGasClick() {
    ShowView(Controls.ButtonShowGaz, false, true, false);
}

void TGuiWykresMap::OnShowDeviationClick() {
    ShowView(Controls.ButtonShowOdchylka, false, false, true);
}

void TGuiWykresMap::OnShowCorrectionMapClick() {
    ShowView(Controls.ButtonShowMapa, false, false, false);
}

void TGuiWykresMap::ShowCollectionState() {
    ViewChanger->ShowCollectionStateView();
    UpdateViewButtons();
    // Seen from above the petrol surface would lie in the plane of the collection cells: the
    // collected cells are painted with them instead.
    if (ViewChanger->IsCollectionStateView()) {
        // Done only once the view changer confirms the state view, so a switch that did not happen
        // leaves the petrol surface alone.
        if (TMapChartSeries* petrol = Series("WykresMapaBenz_3Dsurface")) {
            petrol->SetActive(false);
        }
    }
    RedrawCollectionState();
    OnShowRequest.Fire(this);
}

// ---------------------------------------------------------------------------------------------
// Clearing the collected maps

void TGuiWykresMap::ForgetMapClears() {
    // The packets' events hold this object as receiver, so the handlers are removed while the
    // pointers are still held; after the reset there would be no way to reach them from here.
    for (const auto* packet : {&petrolClear_, &gasClear_}) {
        if (*packet) {
            (*packet)->OnSucceeded.RemoveObject(this);
            (*packet)->OnFailed.RemoveObject(this);
        }
    }
    petrolClear_.reset();
    gasClear_.reset();
}

void TGuiWykresMap::WatchMapClears() {
    // Dropping the earlier packets first lets this be called again, for instance after ModelV2
    // changes, without a handler being registered twice for one answer. With no model both
    // pointers stay empty.
    ForgetMapClears();
    if (ModelV2 == nullptr) {
        return;
    }
    // A request that is not found leaves its pointer empty, and AskAndClear then does nothing for
    // that map.
    petrolClear_ = ModelV2->GetRequest(kPetrolMapClear);
    gasClear_ = ModelV2->GetRequest(kGasMapClear);
    if (petrolClear_) {
        petrolClear_->OnSucceeded.Add(this, &TGuiWykresMap::OnPetrolMapCleared);
        petrolClear_->OnFailed.Add(this, &TGuiWykresMap::OnMapClearFailed);
    }
    if (gasClear_) {
        gasClear_->OnSucceeded.Add(this, &TGuiWykresMap::OnGasMapCleared);
        gasClear_->OnFailed.Add(this, &TGuiWykresMap::OnMapClearFailed);
    }
}

void TGuiWykresMap::AskAndClear(const char* question, TVirtualVarkTransmissionPacket* clear) {
    // The tests run from left to right, so no question appears when there is no request to send.
    // The second button, No, is the default, and any answer but Yes leaves the map as it is.
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (box == nullptr || clear == nullptr ||
        box->Show(TDialogBox::Question, ::Translate(question), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
            IDYES) {
        return;
    }
    // Without a link the request would never be answered: say so now.
    if (ModelV2 == nullptr || !ModelV2->IsConnected()) {
        OnMapClearFailed();
        return;
    }
    // This only queues the request. The chart is emptied later, by OnPetrolMapCleared or
    // OnGasMapCleared, when the packet reports success.
    clear->Enqueue();
}

void TGuiWykresMap::OnClearPetrolMapClick() {
    AskAndClear("416_1", petrolClear_.get());
}

void TGuiWykresMap::OnClearGasMapClick() {
    // Like the petrol map, the chart keeps the map until the controller has cleared it.
    AskAndClear("421_1", gasClear_.get());
}

void TGuiWykresMap::EmptyMap(bool petrol) {
    TMapApproximation& map = petrol ? Petrol : Gas;
    // The values are zeroed in place, so the vectors keep their length and indices into them stay
    // valid.
    std::fill(map.Times.begin(), map.Times.end(), 0.0);
    std::fill(map.Pressures.begin(), map.Pressures.end(), 0.0);
    for (TMapChartSeries* series : petrol ? std::array{WykresMapaBenz, WykresMapaBenzAproksymacja}
                                          : std::array{WykresMapaGaz, WykresMapaGazAproksymacja}) {
        if (series != nullptr) {
            series->Clear();
        }
    }
    // Comes after the zeroing and the clearing above, so that the deviation is worked out from the
    // emptied map and not from the old points.
    RefreshDeviation();
    const TVVPar_template3DMap* map3D = petrol ? ParPetrolMap3D : ParGasMap3D;
    if (TMapChartSeries* points = Series(petrol ? "WykresMapaBenz_3Dpoint" : "WykresMapaGaz_3Dpoint");
        points != nullptr && map3D != nullptr) {
        // The 3D points are marked null instead of removed: their count and indices stay the same,
        // and a later update can fill the same places. Commit then shows the change once for all
        // of them.
        for (int i = 0; i < points->GetCount(); ++i) {
            points->SetNull(i, true);
        }
        points->Commit();
    }
    if (TMapChartSeries* deviation = Series("WykresMapaOdchylka_3Dsurface")) {
        deviation->SetActive(false);
    }
}

// Clearing the petrol map also resets the collection limits, which the gas handler leaves alone.
void TGuiWykresMap::OnPetrolMapCleared() {
    EmptyMap(true);
    // The minimum pressure parameter decides for the whole block: without it neither the maximum
    // nor the row limit is reset. The maximum may still be missing by itself, hence the test
    // inside the loop.
    if (ParCollectMinPressure != nullptr) {
        for (TAVirtualVarkScalarParam* limits : {ParCollectMinPressure, ParCollectMaxPressure}) {
            if (limits == nullptr) {
                continue;
            }
            for (int k = 0; k < limits->GetCount(); ++k) {
                limits->SetValueAt(static_cast<unsigned>(k), 0.0);
            }
        }
        if (ParCollectRowLimit != nullptr) {
            ParCollectRowLimit->SetValue(0.0);
        }
    }
}

void TGuiWykresMap::OnGasMapCleared() {
    EmptyMap(false);
}

// Reached both from a packet's failure event and directly from AskAndClear when there is no
// connection.
void TGuiWykresMap::OnMapClearFailed() {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(TDialogBox::Error, ::Translate("801"), MB_OK | MB_ICONERROR);
    }
}

// ---------------------------------------------------------------------------------------------
// The maps of a recording

void TGuiWykresMap::SaveMapsToOscFile(TStrukturaPlikuOscyloskopu* layout) {
    const std::array<std::vector<double>*, 4> vectors =
        layout != nullptr ? MapVectorsOf(*layout) : std::array<std::vector<double>*, 4>{};
    // Covers both a null layout, which yields four null pointers, and a layout for which the first
    // table is missing; nothing is written then.
    if (vectors[0] == nullptr) {
        return;
    }
    // The file's tables hold 256 slots: a shorter vector is padded, so the writer never
    // refuses a recording for its maps.
    const std::vector<double>* sources[] = {&Petrol.Times, &Petrol.Pressures, &Gas.Times, &Gas.Pressures};
    // Sources and tables are paired by index, so their order must agree: petrol times, petrol
    // pressures, gas times, gas pressures. The values are copied, and the resize touches only the
    // copy. A vector of 40 gains 216 zeros, and one of 300 would be cut to 256.
    for (std::size_t i = 0; i < 4; ++i) {
        *vectors[i] = *sources[i];
        vectors[i]->resize(256, 0.0);
    }
}

const TRecordingMaps* TGuiWykresMap::ShownRecordingMaps() const {
    // The source function may not be set; that counts as no recording shown, the same as a null
    // result.
    return shownMaps_ ? shownMaps_() : nullptr;
}

void TGuiWykresMap::ShowRecordingMaps(const TRecordingMaps& maps) {
    FileMode = true;
    // Every named series goes off first, in flat and 3D looks alike, so that only those switched
    // on below remain from whatever view was open.
    for (const auto* names : {&MapChartSeriesNames2D(), &MapChartSeriesNames3D()}) {
        for (const std::string& name : *names) {
            if (TMapChartSeries* series = Series(name.c_str())) {
                series->SetActive(false);
            }
        }
    }
    ViewChanger->EnterFileMode();
    for (TMapChartSeries* series :
         {WykresMapaGaz, WykresMapaBenz, WykresMapaBenzAproksymacja, WykresMapaGazAproksymacja}) {
        if (series != nullptr) {
            series->SetActive(true);
        }
    }
    for (TMapChartSeries* series : {WykresOdchylka, WykresWskaznikX, WykresWskaznikY, WykresWskaznik}) {
        if (series != nullptr) {
            series->SetActive(false);
            // The cursor series have their points moved to the origin, while the deviation series
            // is hidden with its points kept.
            for (int i = 0; i < series->GetCount() && series != WykresOdchylka; ++i) {
                series->SetXY(i, 0.0, 0.0);
            }
        }
    }
    for (TMapChartSeries* series : {WykresMnoznik, WykresPunktyMnoznika}) {
        if (series != nullptr) {
            series->SetActive(false);
        }
    }
    if (WykresPunktMnoznikaAktywny != nullptr) {
        WykresPunktMnoznikaAktywny->SetActive(true);
        // SetXY changes an existing point and adds none, so an empty series must be skipped; the
        // stored series would throw on index 0.
        if (WykresPunktMnoznikaAktywny->GetCount() > 0) {
            WykresPunktMnoznikaAktywny->SetXY(0, -1.0, -1.0);
        }
    }
    // The cast gives null for a chart that is not a widget, such as one that only stores its
    // state.
    if (auto* chart = dynamic_cast<QWidget*>(ChartMap)) {
        chart->setEnabled(false);
    }
    for (const TKeyEdit edit : {keCurve, keSurface, keNeighbour, keRotation}) {
        SetKeyEditEnabled(edit, false);
    }

    if (!maps.carried) {
        // A layout without maps: the chart keeps the maps it showed, read-only. The binding
        // that shows the recording took them anew from the controller, clearing what it drew.
        DrawMap(Petrol, WykresMapaBenz, WykresMapaBenzAproksymacja, true);
        DrawMap(Gas, WykresMapaGaz, WykresMapaGazAproksymacja, false);
        return;
    }
    // The recording's maps replace the live ones in the same members, and LeaveRecordingMaps does
    // not bring the old values back. They have to be taken anew before DrawLiveMaps is called.
    Petrol.Times = maps.petrolTimes;
    Petrol.Pressures = maps.petrolPressures;
    Gas.Times = maps.gasTimes;
    Gas.Pressures = maps.gasPressures;
    FillMapPointSeries(WykresMapaBenz, Petrol.Times, Petrol.Pressures);
    FillMapPointSeries(WykresMapaGaz, Gas.Times, Gas.Pressures);
    ApproximatePetrolMap();
    ApproximateGasMap();
}

// Ends file mode and restores the input, but redraws nothing; DrawLiveMaps does that. The chart
// becomes usable only if ControlsEnabled allows it.
void TGuiWykresMap::LeaveRecordingMaps() {
    FileMode = false;
    ViewChanger->LeaveFileMode();
    if (auto* chart = dynamic_cast<QWidget*>(ChartMap)) {
        chart->setEnabled(ControlsEnabled);
    }
    for (const TKeyEdit edit : {keCurve, keSurface, keNeighbour, keRotation}) {
        // Curve editing depends on ControlsEnabled alone, the other three also on a 3D view: with
        // controls enabled in the flat view, only keCurve comes on. LeaveFileMode must come first,
        // as the view is asked for here.
        SetKeyEditEnabled(edit, ControlsEnabled && (edit == keCurve || ViewChanger->Is3DView()));
    }
    if (Controls.Button3DView != nullptr) {
        Controls.Button3DView->setEnabled(true);
    }
}

void TGuiWykresMap::DrawLiveMaps() {
    // The live points taken anew are drawn now, not at the controller's next map update.
    DrawMap(Petrol, WykresMapaBenz, WykresMapaBenzAproksymacja, true);
    DrawMap(Gas, WykresMapaGaz, WykresMapaGazAproksymacja, false);
    // Follows the two maps, so the cursor is placed on the points just drawn.
    UpdateLiveCursor();
}
