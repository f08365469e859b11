#pragma once

#include "TGuiUstawienieLED.h"
#include "TLiveValueWatch.h"
#include "TLogicWindowShell.h"

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class TIlxVarkBitBtn;
class TIlxVarkComboBox_2wer;
class TIlxVarkLabel;
class TIlxVarkLabelValue;
class TIlxVarkPanel;
class TShape;

/// The LED-threshold window: the gas-level sensor's voltage and type, the five LEDs of the
/// switch panel and the four thresholds between them. Shown without blocking.
class TFormUstawienieLED : public TLogicWindowShell<TGuiUstawienieLED> {
public:
    /// The window's colour (VCL colour 14338469).
    static const QColor kFormColor;

    explicit TFormUstawienieLED(QWidget* owner);

    TIlxVarkPanel* IlxVarkPanel1;
    std::array<TShape*, 5> Shapes{};       // Shape1 (reserve, bottom) .. Shape5 (top)
    std::array<QLineEdit*, 4> MaskEdits{}; // MaskEdit1 (bottom) .. MaskEdit4 (top)
    std::array<QLabel*, 4> LabelZnaki{};   // LabelZnak1 .. LabelZnak4
    QLabel* Label1;
    QLabel* Label4;
    TIlxVarkLabel* IlxVarkLabel1;
    TIlxVarkLabelValue* IlxVarkLabelValue1;
    TIlxVarkLabel* IlxVarkLabel2;
    TIlxVarkComboBox_2wer* CheckBoxTypCzujnika;
    TIlxVarkBitBtn* ButtonClose;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The sensor's voltage and the lit LEDs go blank and dark from a lost link until the next
    /// live answer.
    void ProcessWindow() override;
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    void EndRest() override { GetGuiLogic().EndRest(); }

private:
    std::shared_ptr<TAVirtualVark> model_;
    TLiveValueWatch live_;
};
