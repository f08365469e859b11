/*
 * Turns the layouts of the command table into the data of the model's requests. The fill step
 * walks the requests and hands each unfinished one to the apply step, which appends entry after
 * entry, so list order becomes wire order. Entries name their sources by number; the helpers look
 * these up in the model and throw when one is missing, so parameters and counters must exist
 * first.
 */
#include "RequestLayoutsV2.h"

#include "Exception.h"
#include "ParamTableV2.h"
#include "THeldSettingsImage.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkHardParameter.h"

#include <string>

namespace {

TVirtualVarkHardParameter& ParamOf(TVark_v2& model, int number) {
    TVirtualVarkHardParameter* parameter = model.GetHardParam(number);
    if (parameter == nullptr) {
        throw Exception("Error! FillRequestLayoutsV2: no parameter " + std::to_string(number));
    }
    return *parameter;
}

// The position of a row in the counter table is also the model's counter index, so both must keep
// the same order. A matching row whose counter is null does not end the search.
TVirtualVarkHardParameter& CounterShownBy(TVark_v2& model, int view) {
    const auto& counters = ParamCountersV2();
    for (std::size_t i = 0; i < counters.size(); ++i) {
        if (counters[i].shownBy == view) {
            if (TVVPar_template4ByteParam* counter = model.GetCounter(static_cast<int>(i))) {
                return *counter;
            }
        }
    }
    throw Exception("Error! FillRequestLayoutsV2: no counter shown by " + std::to_string(view));
}

// Rejects negatives before the cast, which would turn -1 into a huge unsigned index.
std::size_t ImageByte(const TRequestItemV2& item) {
    if (item.number < 0) {
        throw Exception("Error! ApplyRequestLayoutV2: no settings image byte " + std::to_string(item.number));
    }
    return static_cast<std::size_t>(item.number);
}

} // namespace

void ApplyRequestLayoutV2(TVark_v2& model, TVVTransmissionCombinedPacket_v2& packet,
                          const std::vector<TRequestItemV2>& layout) {
    using K = TRequestItemKindV2;
    for (const TRequestItemV2& item : layout) {
        switch (item.kind) {
        case K::ConstByte:
            packet.AddConstByte(item.value);
            break;
        case K::ParamByte:
            packet.AssignByte(&ParamOf(model, item.number), item.index);
            break;
        case K::ParamAllBytes:
            packet.AssignAllBytes(&ParamOf(model, item.number));
            break;
        case K::CounterAllBytes:
            packet.AssignAllBytes(&CounterShownBy(model, item.number));
            break;
        case K::ConstBit:
            packet.AddConstBit(item.value != 0);
            break;
        case K::ParamBit:
            packet.AssignBit(&ParamOf(model, item.number), item.index);
            break;
        case K::HeldByte:
            // Runs before the assignment, so a negative byte number throws before the packet sees
            // it.
            model.GetHeldSettingsImage().Cover(ImageByte(item));
            packet.AssignByte(&model.GetHeldSettingsImage(), item.number);
            break;
        case K::HeldBit:
            // A byte has bits 0 to 7 only; bit 3 means mask 0x08. Checking first leaves the held
            // image untouched on a bad index.
            if (item.index < 0 || item.index > 7) {
                throw Exception("Error! ApplyRequestLayoutV2: no bit " + std::to_string(item.index) +
                                " in a byte");
            }
            model.GetHeldSettingsImage().Cover(ImageByte(item));
            packet.AssignBit(&model.GetHeldSettingsImage(),
                             THeldSettingsImage::BitEntry(item.number, item.index));
            break;
        }
    }
}

void FillRequestLayoutsV2(TVark_v2& model) {
    for (const TVark_v2::TRequestSlot& slot : model.GetRequests()) {
        // Finished requests are already closed, so a repeated call does not append their layout
        // twice.
        if (slot.packet->IsFinished()) {
            continue;
        }
        ApplyRequestLayoutV2(model, *slot.packet, slot.spec->layout);
        slot.packet->FinishRequest();
    }
}
