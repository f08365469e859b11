#pragma once

// The map-not-collected box handed to the adaptation logic as the program hands it over.

#include "TFormMsgBoxMapaNieZebrana.h"
#include "TGuiAutoAdaptacja.h"

#include <QPointer>

#include <string>

inline TGuiAutoAdaptacja::TMapBox MapBoxOf(TFormMsgBoxMapaNieZebrana& box) {
    // The box may go before the logic: then the notices have nowhere to go, as without one.
    return {[shown = QPointer(&box)](const std::string& text) {
                if (shown) {
                    shown->ShowText(text);
                }
            },
            [shown = QPointer(&box)] {
                if (shown) {
                    shown->ShowPetrolMapState();
                }
            }};
}
