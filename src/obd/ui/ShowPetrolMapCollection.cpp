/*
 * If a chart exists, fires its show request with the chart as argument.
 */
#include "ShowPetrolMapCollection.h"

#include "TGuiLogic.h"
#include "TGuiWykresMap.h"

void ShowPetrolMapCollection() {
    if (const std::shared_ptr<TGuiWykresMap>& chart = GuiLogicOf<TGuiWykresMap>()) {
        chart->OnShowRequest.Fire(chart.get());
    }
}
