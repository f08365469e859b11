#pragma once

#include "TGuiInfoOSter.h"
#include "TLogicWindowShell.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>

class QLabel;
class QTableWidget;
class TAVirtualVarkScalarParam;
class TIlxVarkBitBtn;
class TIlxVarkGroupBox;
class TIlxVarkLabelValue;

/// What the controller records about its use: running times with their shares, running
/// times since the last connection, the service time, the register of connections and
/// settings modifications, the serial number and this PC's code. Shown modally, and only
/// while a controller is connected.
class TFormInfoOSter : public TLogicWindowShell<TGuiInfoOSter> {
public:
    explicit TFormInfoOSter(QWidget* owner);

    /// Binds, then widens the window where the texts of the language in use need more room
    /// than the design gives (the design size is the least).

    /// Shows the window modally while the kept model is connected; 0 without showing otherwise.
    int ShowModal() override;
    /// What the service button opens: the service-interval window, handed over by the main window.
    void SetShowServiceInterval(std::function<void()> show) { showServiceInterval_ = std::move(show); }
    /// Opens the service-interval window, when it exists.
    void IlxVarkBitBtn1Click();
    /// The petrol and gas shares in percent of the total running time.
    static void ComputeShares(double petrolSeconds, double gasSeconds, int& petrolShare, int& gasShare);

    TIlxVarkGroupBox* IlxVarkGroupBox1;
    TIlxVarkLabelValue* IlxVarkLabelValue1;
    TIlxVarkLabelValue* IlxVarkLabelValue2;
    TIlxVarkLabelValue* IlxVarkLabelValue3;
    QLabel* LabelPercentTimeBenz;
    TIlxVarkLabelValue* LabelCzasBenzH;
    TIlxVarkLabelValue* LabelCzasBenzM;
    TIlxVarkLabelValue* LabelCzasBenzS;
    TIlxVarkLabelValue* IlxVarkLabelValue7;
    TIlxVarkLabelValue* IlxVarkLabelValue8;
    TIlxVarkLabelValue* IlxVarkLabelValue9;
    QLabel* LabelPercentTimeGaz;
    TIlxVarkLabelValue* LabelCzasGazH;
    TIlxVarkLabelValue* LabelCzasGazM;
    TIlxVarkLabelValue* LabelCzasGazS;
    TIlxVarkLabelValue* LabelCzasPrzegladuH;
    TIlxVarkLabelValue* LabelCzasPrzegladuM;
    TIlxVarkLabelValue* LabelCzasPrzegladuS;
    TIlxVarkBitBtn* IlxVarkBitBtn1;
    QTableWidget* StringGrid1;
    QLabel* LabelNumerSeryjnySter;
    QLabel* LabelKodKomputera;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// The captions and the register fitted to the texts of the binding.
    void FinishBinding() override;
    void ProcessWindow() override;
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    void EndRest() override;

private:
    /// Widens the captions and the register to their texts; true when the register's width changed.
    bool FitTexts();
    /// Makes the register as high as its rows, which grow with its width, and the identity
    /// lines below it as wide as a whole serial number.
    void FitRegister();

    std::function<void()> showServiceInterval_;
    std::array<QLabel*, 5> rowCaptions_{};
    /// The identity lines under the register: their captions, then their values.
    std::array<QLabel*, 4> identityLines_{};
    int captionExtra_ = 0;
    bool sharesToRedraw_ = false;
    TAVirtualVarkScalarParam* petrolTime_ = nullptr;
    TAVirtualVarkScalarParam* gasTime_ = nullptr;
};
