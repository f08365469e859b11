#include "WindowNeighbours.h"

#include "TFrameWskazniki.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TGuiOscyloskop.h"
#include "TGuiWykresMap.h"

#include <memory>

namespace {

std::shared_ptr<TOscyloskopCore> ProgramOscilloscope() {
    return GuiLogicOf<TGuiOscyloskop>();
}

} // namespace

void ConnectIndicators(TFrameWskazniki& indicators, TFrameWskaznikiCzasuWtr& injectionTimes) {
    indicators.SetOscilloscope(ProgramOscilloscope);
    injectionTimes.SetOscilloscope(ProgramOscilloscope);
}

void ConnectOscilloscope(TGuiOscyloskop& oscilloscope) {
    oscilloscope.SetRecordingMaps({[](TStrukturaPlikuOscyloskopu& layout) {
                                       if (const std::shared_ptr<TGuiWykresMap> maps = GuiLogicOf<TGuiWykresMap>()) {
                                           maps->ShowMapsFromOscFile(&layout);
                                       }
                                   },
                                   [] {
                                       if (const std::shared_ptr<TGuiWykresMap> maps = GuiLogicOf<TGuiWykresMap>()) {
                                           maps->ShowLiveMaps();
                                       }
                                   },
                                   [](TStrukturaPlikuOscyloskopu& layout) {
                                       if (const std::shared_ptr<TGuiWykresMap> maps = GuiLogicOf<TGuiWykresMap>()) {
                                           maps->SaveMapsToOscFile(&layout);
                                       }
                                   }});
}
