#pragma once

// The one place where windows meet: each window gets the neighbours it works with as narrow
// callbacks, and only these read another window's logic object. The callbacks look the
// neighbour up when they run, so a window may come before or after the one it reaches.

class TFormAutoAdaptacja;
class TFormBledyOBD;
class TFormInfoOSter;
class TFormMsgBoxMapaNieZebrana;
class TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji;
class TFormOscyloskopSearch;
class TFrameAutoKalibracja;
class TFrameCentralka;
class TFrameKorekcjaOdObrotow;
class TFrameRejestrator;
class TFrameTabParametryZemo;
class TFrameWskazniki;
class TFrameWskaznikiCzasuWtr;
class TFrameWykresMap;
class TGuiOscyloskop;

/// The injection times hand their check boxes and names to the indicators column; the column,
/// its injector switches and the injection times show the oscilloscope's series and follow it
/// into a recording.
void ConnectIndicators(TFrameWskazniki& indicators, TFrameWskaznikiCzasuWtr& injectionTimes);
/// The adaptation window follows the oscilloscope's recordings and shows its adaptation
/// series; its map-state button shows the petrol map's collection on the map chart; it
/// hands its language to the OBD trouble-code window and shows that window from its button;
/// its notices about the petrol map go to the map-not-collected box.
void ConnectAdaptation(TFormAutoAdaptacja& adaptation);
/// The OBD trouble-code window hands its language to the freeze-frame window and opens it
/// modally from its button.
void ConnectTroubleCodes(TFormBledyOBD& codes);
/// The link of the map-not-collected box shows the petrol map's collection on the map chart.
void ConnectMapBox(TFormMsgBoxMapaNieZebrana& mapBox);
/// The adaptation choice opens after each calibration the calibration panel completes.
void ConnectCalibrationChoice(TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji& choice);
/// The calibration panel takes the map chart's multiplier points for its end step.
void ConnectCalibration(TFrameAutoKalibracja& calibration);
/// The controller information window's service button opens the service-interval window.
void ConnectControllerInfo(TFormInfoOSter& info);
/// The parameters tab opens the LED-threshold window and the injector corrections window.
void ConnectParameters(TFrameTabParametryZemo& parameters);
/// A LED of the in-car panel opens the LED-threshold window.
void ConnectInCarPanel(TFrameCentralka& panel);
/// The rpm correction grid edits the map chart's correction map.
void ConnectRpmCorrection(TFrameKorekcjaOdObrotow& rpm);
/// The recorder tab's update button shows the recorder update window.
void ConnectRecorder(TFrameRejestrator& recorder);
/// The oscilloscope takes the map chart's maps into a recording, and binds, refreshes and
/// shows the search window.
void ConnectOscilloscope(TGuiOscyloskop& oscilloscope);
/// The map chart shows the maps of the oscilloscope's recording while the program has it bound
/// to one.
void ConnectMapChart(TFrameWykresMap& chart);
/// The search window searches the oscilloscope's shown recording and moves it to a result.
void ConnectOscilloscopeSearch(TFormOscyloskopSearch& search);
