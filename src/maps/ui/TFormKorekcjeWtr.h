#pragma once

#include "TProgramWindowShell.h"

#include <array>

class QLabel;
class TAVirtualVarkScalarParam;
class TIlxVarkBitBtn;
class TIlxVarkGroupBox;
class TIlxVarkImageSwitch;
class TIlxVarkLabel;
class TIlxVarkPanel;
class TIlxVarkRXSpinEdit;

/// The per-injector gas-correction window, shown without blocking and kept on top: a
/// percentage for each injector and, from generation 4 on, the bank of each. Rows beyond the
/// engine's cylinder count are disabled.
class TFormKorekcjeWtr : public TProgramWindowShell {
public:
    explicit TFormKorekcjeWtr(QWidget* owner);

    TIlxVarkGroupBox* IlxVarkGroupBox1 = nullptr;
    TIlxVarkGroupBox* IlxVarkGroupBox2 = nullptr;
    std::array<TIlxVarkPanel*, 8> IlxVarkPanels{};
    std::array<TIlxVarkLabel*, 8> IlxVarkLabels{};
    std::array<TIlxVarkRXSpinEdit*, 8> IlxVarkRXSpinEdits{};
    std::array<QLabel*, 8> LabelProcent{};
    QLabel* Label1 = nullptr;
    std::array<TIlxVarkImageSwitch*, 8> Bank1Switches{};
    std::array<TIlxVarkImageSwitch*, 8> Bank2Switches{};
    TIlxVarkBitBtn* ButtonClose = nullptr;

    void ButtonCloseClick();

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void ProcessWindow() override;
    /// Its own work follows only the cylinder count.
    [[nodiscard]] bool CanRestUnseen() const override;

private:
    std::shared_ptr<TAVirtualVark> model_;
    TAVirtualVarkScalarParam* cylinders_ = nullptr;
};
