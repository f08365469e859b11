/*
 * Follows the bound model to its controller logic for the firmware text, and clears the caption
 * when either step yields null, so no earlier model's text remains.
 */
#include "TGuiPanelStatusVarkVer.h"

#include "TKontrolerVark_v2.h"
#include "TPanel.h"
#include "TVark_v2.h"

void TGuiPanelStatusVarkVer::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    model_ = std::move(model);
    std::string text;
    if (auto* vark = ModelAs<TVark_v2>(model_.get())) {
        if (auto* logic = LogicAs<TKontrolerVark_v2>(vark->GetControllerLogic())) {
            text = logic->GetFirmwareInfoText();
        }
    }
    if (!panel_.isNull()) {
        panel_->SetCaption(QString::fromStdString(text));
    }
}
