/*
 * Creates each secondary window with the main window as its owner and keeps no pointer to it;
 * callers look a window up by name later, as TFormMain does with
 * FindProgramWindow("TFormAboutBox"). A window that works with a tab is handed to its Connect
 * function straight after construction.
 */
#include "ProgramForms.h"

#include "TFormAboutBox.h"
#include "TFormAktualizacjaAdapteraOBD.h"
#include "TFormAktualizacjaRejestratora.h"
#include "TFormAktualizacjaSter.h"
#include "TFormAutoAdaptacja.h"
#include "TFormAutoSearch.h"
#include "TFormBledyOBD.h"
#include "TFormInfoOSter.h"
#include "TFormKorekcjeWtr.h"
#include "TFormMain.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji.h"
#include "TFormOpcjeProgramu.h"
#include "TFormOscyloskopSearch.h"
#include "TFormOstrzezenieNieuprawnienia.h"
#include "TFormRamkaZamrozona.h"
#include "TFormUstawCzas.h"
#include "TFormUstawienieLED.h"
#include "WindowNeighbours.h"

void CreateProgramForms(TFormMain& owner) {
    new TFormAboutBox(&owner);
    new TFormAktualizacjaAdapteraOBD(&owner);
    // The recorder update window starts and follows the recorder tab's firmware apply.
    auto* recorderUpdate = new TFormAktualizacjaRejestratora(&owner);
    // Recorder() is more than a getter: it calls EnsureHiddenFrames, so a main window whose hidden
    // frames still wait gets them built here, and the update window receives the recorder frame
    // rather than null.
    recorderUpdate->GetGuiLogic().SetRecorderTab(owner.Recorder());
    new TFormAktualizacjaSter(&owner);
    ConnectAdaptation(*new TFormAutoAdaptacja(&owner));
    new TFormAutoSearch(&owner);
    ConnectTroubleCodes(*new TFormBledyOBD(&owner));
    ConnectControllerInfo(*new TFormInfoOSter(&owner));
    new TFormKorekcjeWtr(&owner);
    ConnectMapBox(*new TFormMsgBoxMapaNieZebrana(&owner));
    ConnectCalibrationChoice(*new TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji(&owner));
    new TFormOpcjeProgramu(&owner);
    ConnectOscilloscopeSearch(*new TFormOscyloskopSearch(&owner));
    new TFormOstrzezenieNieuprawnienia(&owner);
    new TFormRamkaZamrozona(&owner);
    new TFormUstawCzas(&owner);
    new TFormUstawienieLED(&owner);
}
