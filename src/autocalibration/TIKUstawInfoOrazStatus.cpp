/*
 * Start translates both keys when the step is reached, not when it is built, so a program has to
 * call Bind before Start or the texts and colours find no labels and are dropped.
 */
#include "TIKUstawInfoOrazStatus.h"

#include <utility>

TIKUstawInfoOrazStatus::TIKUstawInfoOrazStatus(TColor statusColour, std::string statusKey, TColor infoColour,
                                               std::string infoKey)
    : StatusColour(statusColour), StatusKey(std::move(statusKey)), InfoColour(infoColour),
      InfoKey(std::move(infoKey)) {}

void TIKUstawInfoOrazStatus::Start() {
    TInstrukcja_v2::Start();
    SetStatusText(TranslateLabel(StatusKey));
    SetInfoText(TranslateLabel(InfoKey));
    SetStatusColor(StatusColour);
    SetInfoColor(InfoColour);
}

void TIKUstawInfoOrazStatus::Execute() {
    ExecuteCheckThenDone();
}

void TIKUstawInfoOrazStatus::Finish() {
    TInstrukcja_v2::Finish();
}
