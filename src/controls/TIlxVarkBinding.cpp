/*
 * Resolves what a bound control needs from its source and translator, and counts the parameter
 * lookups. Missing pieces give null or false instead of an error, so controls can initialise
 * before a model exists.
 */
#include "TIlxVarkBinding.h"

#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TIlxVarkLangTranslator.h"
#include "TIlxVirtualVarkSource.h"

#include <QWidget>

TAVirtualVark* TIlxVarkBinding::Model() const {
    return vvVirtualVarkSource_ == nullptr ? nullptr : vvVirtualVarkSource_->GetVirtualVark();
}

bool TIlxVarkBinding::Translation(const std::string& key, QString& text) const {
    if (vvLangTranslator_ == nullptr || key.empty()) {
        return false;
    }
    text = QString::fromStdString(vvLangTranslator_->Translate(key));
    return true;
}

void TIlxVarkBinding::TranslateHint(QWidget* control, bool onlyOverAHint) const {
    QString text;
    if ((!onlyOverAHint || !control->toolTip().isEmpty()) && Translation(vvHintTranslate_, text)) {
        control->setToolTip(text);
    }
}

namespace {
std::uint64_t& Lookups() {
    static std::uint64_t count = 0;
    return count;
}
} // namespace

std::uint64_t TIlxVarkBinding::LookupCount() {
    return Lookups();
}

void TIlxVarkBinding::CountLookup() {
    ++Lookups();
}

TAVirtualVarkScalarParam* TIlxVarkBinding::FindScalar(int number, int index) const {
    // Counted before the checks, so a lookup that finds nothing counts too.
    CountLookup();
    TAVirtualVark* model = Model();
    TAVirtualVarkScalarParam* param = nullptr;
    if (model == nullptr || !model->GetScalarParam(number, param) || param == nullptr) {
        return nullptr;
    }
    // With 4 values, index 3 is found, while 4 and -1 give null.
    return index >= 0 && index < param->GetCount() ? param : nullptr;
}

void TIlxVarkAvailability::Apply(QWidget* control, int number, bool bound) {
    if (bound || number == 0) {
        if (disabledByKit_) {
            disabledByKit_ = false;
            control->setEnabled(true);
        }
        return;
    }
    // Qt sets WA_ForceDisabled on a control that was disabled explicitly, not on one greyed
    // through its parent. Skipping it keeps a later Apply from enabling what others disabled.
    if (!disabledByKit_ && !control->testAttribute(Qt::WA_ForceDisabled)) {
        disabledByKit_ = true;
        control->setEnabled(false);
    }
}
