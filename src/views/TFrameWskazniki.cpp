#include "TFrameWskazniki.h"

#include "FormatFloat.h"
#include "PaintedPictures.h"
#include "ParamNumbers.h"
#include "TCaptionOnLineStyle.h"
#include "TColorQt.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TIlxVirtualVarkSource.h"
#include "TNiceGauge.h"
#include "TOscyloskopCore.h"
#include "TScopeGuard.h"
#include "TVCLControlWrapper.h"
#include "ViewHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr int kFrameWidth = 199;
constexpr int kFrameHeight = 511;
constexpr int kPanelMainWidth = 164;
constexpr int kPanelCzasWtrHeight = 162;
constexpr int kRowFontPixels = 17;
constexpr int kCaptionFontPixels = 11;
constexpr TColor kNavy = 8388608;
constexpr TColor kLoadColor = 8421376; // teal
const char* const kSeriesHint = "Włącz/Wyłącz charakterystykę";

TIlxVarkCheckBox* SeriesCheckBox(QWidget* parent, const char* name, const char* hintKey,
                                 TIlxVarkLangTranslator* translator) {
    // Not bound to any parameter: the box only shows or hides a series.
    auto* box = new TIlxVarkCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedSize(13, 13);
    box->setFocusPolicy(Qt::NoFocus);
    box->setToolTip(QString::fromUtf8(kSeriesHint));
    box->SetLang(translator);
    box->SetHintTranslate(hintKey);
    box->setChecked(true);
    return box;
}

} // namespace

TFrameWskazniki::TFrameWskazniki(QWidget* owner)
    : TLogicWindowShell("TFrameWskazniki", TKind::Frame, owner),
      switches_(std::make_shared<TGuiPrzelacznikiWtryskiwaczy>()) {
    GuiLogicOf<TGuiPrzelacznikiWtryskiwaczy>() = switches_;
    resize(kFrameWidth, kFrameHeight);
    auto* frameLayout = new QHBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    PanelMain = new QFrame(this);
    PanelMain->setObjectName("PanelMain");
    // The design width at least; the rows' captions and values of the language in use if more.
    PanelMain->setMinimumWidth(kPanelMainWidth);
    PanelMain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    frameLayout->addWidget(PanelMain);
    frameLayout->addStretch();
    auto* column = new QVBoxLayout(PanelMain);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    IlxVarkGroupBox1 = AddGroup("IlxVarkGroupBox1", "CIŚNIENIE [Bar]", "601");
    const TRowControls gasPressure = AddRow(IlxVarkGroupBox1, "IlxVarkPanel20", "CisnienieGazu", "Gazu",
                                            "602", "602_H", 32768, 1050, "0.00;-0.00;0.00", "602_H2");
    const TRowControls map = AddRow(IlxVarkGroupBox1, "IlxVarkPanel21", "CisnienieMAP", "MAP", "603", "603_H",
                                    32896, 1051, "0.00;-0.00;0.00", "603_H2");

    PanelCzasWtr = new QFrame(PanelMain);
    PanelCzasWtr->setObjectName("PanelCzasWtr");
    // The design height at least; the injection times' own height where their font needs more.
    PanelCzasWtr->setMinimumHeight(kPanelCzasWtrHeight);
    PanelCzasWtr->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* czasWtrLayout = new QVBoxLayout(PanelCzasWtr);
    czasWtrLayout->setContentsMargins(0, 0, 0, 0);
    // Aligned, so that its own width never caps the column's.
    column->addWidget(PanelCzasWtr, 0, Qt::AlignLeft);

    IlxVarkGroupBox2 = AddGroup("IlxVarkGroupBox2", "TEMPERATURA  [°C]", "625");
    const TRowControls gasTemperature = AddRow(IlxVarkGroupBox2, "IlxVarkPanel22", "TemperaturaGaz", "Gaz",
                                               "626", "626_H", 128, 1111, "0;-0;0", "612_H2");
    const TRowControls reducerTemperature = AddRow(IlxVarkGroupBox2, "IlxVarkPanel23", "TemperaturaReduktora",
                                                   "Red.", "627", "627_H", 4227327, 1110, "0;-0;0", "612_H2");
    IlxVarkGroupBox3 = AddGroup("IlxVarkGroupBox3", "NAPIĘCIE [V]", "630");
    const TRowControls lambda1 = AddRow(IlxVarkGroupBox3, "PanelLambda1", "NapiecieLambda1", "Lambda 1",
                                        "631", "631_H", 16711935, 1040, "0.00;-0.00;0.00", "612_H2");
    // The caption of the second lambda row is set at every bind.
    const TRowControls lambda2 = AddRow(IlxVarkGroupBox3, "PanelLambda2", "NapiecieLambda2", "Lambda 2", "",
                                        "632_H", 8388736, 1041, "0.00;-0.00;0.00", "612_H2");
    const TRowControls supply = AddRow(IlxVarkGroupBox3, "PanelZasilanie", "NapiecieZasilanie", "Zasilanie",
                                       "633", "633_H", 32896, 1080, "0.00;-0.00;0.00", "612_H2");
    IlxVarkGroupBox4 = AddGroup("IlxVarkGroupBox4", "Obroty [obr/min]", "640");
    const TRowControls rpm = AddRow(IlxVarkGroupBox4, "IlxVarkPanel24", "RPM", "RPM", "641", "641_H", 255,
                                    1030, "0;-0;0", "612_H2");
    BuildGauge();
    BuildInjectorSwitches();
    column->addStretch();

    const TRowControls* rows[] = {&gasPressure, &map,     &gasTemperature, &reducerTemperature,
                                  &lambda1,     &lambda2, &supply,         &rpm};
    TIlxVarkLabel** labels[] = {
        &LabelCisnienieGazu,   &LabelCisnienieMAP,    &LabelTemperaturaGaz,    &LabelTemperaturaReduktora,
        &LabelNapiecieLambda1, &LabelNapiecieLambda2, &LabelNapiecieZasilanie, &LabelRPM};
    TIlxVarkLabelValue** values[] = {&LabelValueCisnienieGazu,     &LabelValueCisnienieMAP,
                                     &LabelValueTemperaturaGaz,    &LabelValueTemperaturaReduktora,
                                     &LabelValueNapiecieLambda1,   &LabelValueNapiecieLambda2,
                                     &LabelValueNapiecieZasilanie, &LabelValueRPM};
    TIlxVarkCheckBox** boxes[] = {&CheckBoxCisnienieGazu,     &CheckBoxCisnienieMAP,
                                  &CheckBoxTemperaturaGaz,    &CheckBoxTemperaturaReduktora,
                                  &CheckBoxNapiecieLambda1,   &CheckBoxNapiecieLambda2,
                                  &CheckBoxNapiecieZasilanie, &CheckBoxRPM};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        *labels[i] = rows[i]->label;
        *values[i] = rows[i]->value;
        *boxes[i] = rows[i]->checkBox;
    }

    TGuiWskazniki::TIndicatorControls controls;
    using G = TGuiWskazniki;
    controls.labels = {LabelCisnienieGazu,
                       LabelCisnienieMAP,
                       LabelTemperaturaGaz,
                       LabelTemperaturaReduktora,
                       LabelNapiecieLambda1,
                       LabelNapiecieLambda2,
                       LabelNapiecieZasilanie,
                       LabelRPM,
                       nullptr};
    controls.checkBoxes[G::CisnienieGazu] = CheckBoxCisnienieGazu;
    controls.checkBoxes[G::CisnienieMAP] = CheckBoxCisnienieMAP;
    controls.checkBoxes[G::TemperaturaGaz] = CheckBoxTemperaturaGaz;
    controls.checkBoxes[G::TemperaturaReduktora] = CheckBoxTemperaturaReduktora;
    controls.checkBoxes[G::NapiecieLambda1] = CheckBoxNapiecieLambda1;
    controls.checkBoxes[G::NapiecieLambda2] = CheckBoxNapiecieLambda2;
    controls.checkBoxes[G::NapiecieZasilanie] = CheckBoxNapiecieZasilanie;
    controls.checkBoxes[G::RPM] = CheckBoxRPM;
    controls.checkBoxes[G::Obciazenie] = CheckBoxObciazenie;
    controls.lambda2Value = LabelValueNapiecieLambda2;
    PaceValues(true);
    GetGuiLogic().SetIndicators(controls);
    GetGuiLogic().SetLoadGauge(GaugeObciazenia, GaugeOwner);
    switches_->SetControls(GroupBoxAktyWtr, IlxVarkPanelWtr, IlxVarkImageSwitchWtr, SwitchWtrPodgrzewanyWzor,
                           SwitchWtrOproznianieWzor);
}

TFrameWskazniki::~TFrameWskazniki() {
    if (GuiLogicOf<TGuiPrzelacznikiWtryskiwaczy>() == switches_) {
        GuiLogicOf<TGuiPrzelacznikiWtryskiwaczy>().reset();
    }
}

TIlxVarkGroupBox* TFrameWskazniki::AddGroup(const char* name, const char* caption, const char* captionKey) {
    auto* group = Attach(new TIlxVarkGroupBox(PanelMain));
    group->setObjectName(QLatin1String(name));
    group->setTitle(QString::fromUtf8(caption));
    group->SetCaptionTranslate(captionKey);
    // The captions in the form's small font, so that the whole column fits the program's own
    // window height.
    QFont captionFont = group->font();
    captionFont.setPixelSize(kCaptionFontPixels);
    group->setFont(captionFont);
    TCaptionOnLineStyle::Apply(*group);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(0);
    static_cast<QVBoxLayout*>(PanelMain->layout())->addWidget(group);
    return group;
}

TFrameWskazniki::TRowControls TFrameWskazniki::AddRow(TIlxVarkGroupBox* group, const char* panelName,
                                                      const char* name, const char* caption,
                                                      const char* captionKey, const char* hintKey,
                                                      std::uint32_t color, int parameter,
                                                      const char* floatFormat, const char* boxHintKey) {
    auto* panel = Attach(new TIlxVarkPanel(group));
    panel->setObjectName(QLatin1String(panelName));
    panel->setFrameStyle(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* label = Attach(new TIlxVarkLabel(panel));
    label->setObjectName(QStringLiteral("Label") + QLatin1String(name));
    label->setText(QString::fromUtf8(caption));
    label->setFont(BoldFont(*label, kRowFontPixels));
    SetFontColor(*label, color);
    label->setCursor(Qt::PointingHandCursor);
    label->SetShowHint(true);
    label->SetHintTranslate(hintKey);
    label->SetCaptionTranslate(captionKey);

    auto* value = Attach(new TIlxVarkLabelValue(panel));
    value->setObjectName(QStringLiteral("LabelValue") + QLatin1String(name));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFont(BoldFont(*value, kRowFontPixels));
    SetFontColor(*value, kNavy);
    value->SetFloatFormat(floatFormat);
    value->SetParameterNumber(parameter);
    // Room for the widest value the row shows, so that a value never pushes its caption
    // out of sight and the column does not change width with the values; a new value then
    // lays nothing out anew. Opaque, so that a new value repaints only itself, not the row,
    // group and column behind it.
    const double widest = std::string(floatFormat).find('.') != std::string::npos ? -88.88 : 8888.0;
    value->SetSteadySize(value->RoomFor(QString::fromStdString(FormatFloat(floatFormat, widest))));
    value->SetOpaqueBackground();

    TIlxVarkCheckBox* box =
        SeriesCheckBox(panel, (std::string("CheckBox") + name).c_str(), boxHintKey, &LangTranslator);
    layout->addWidget(label, 1);
    layout->addWidget(value);
    layout->addWidget(box);
    static_cast<QVBoxLayout*>(group->layout())->addWidget(panel);
    return {label, value, box};
}

void TFrameWskazniki::BuildGauge() {
    GaugeOwner = AddGroup("GaugeOwner", "Obciążenie silnika", "660");
    auto* row = new QFrame(GaugeOwner);
    row->setObjectName("Panel2");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    GaugeBackPanel = new QFrame(row);
    GaugeBackPanel->setObjectName("GaugeBackPanel");
    GaugeBackPanel->setFixedSize(141, 14);
    GaugeObciazenia = new TNiceGauge(GaugeBackPanel);
    GaugeObciazenia->setObjectName("GaugeObciazenia");
    GaugeObciazenia->setGeometry(0, 0, 141, 14);
    GaugeObciazenia->SetForeColor(ToQColor(kLoadColor));
    GaugeObciazenia->SetBackColor(clBtnFace());
    GaugeObciazenia->setCursor(Qt::PointingHandCursor);
    CheckBoxObciazenie = SeriesCheckBox(row, "CheckBoxObciazenie", "612_H2", &LangTranslator);
    layout->addWidget(GaugeBackPanel);
    layout->addWidget(CheckBoxObciazenie);
    static_cast<QVBoxLayout*>(GaugeOwner->layout())->addWidget(row);
}

void TFrameWskazniki::BuildInjectorSwitches() {
    // The normal and heater pictures ride on one pattern, the emptying picture on the other.
    SwitchWtrPodgrzewanyWzor = new TIlxVarkImageSwitch(this);
    SwitchWtrPodgrzewanyWzor->setObjectName("SwitchWtrPodgrzewanyWzor");
    SwitchWtrPodgrzewanyWzor->SetValue1Picture(InjectorPicture(QColor(0, 160, 0)));
    SwitchWtrPodgrzewanyWzor->SetValue2Picture(InjectorPicture(QColor(220, 0, 0)));
    SwitchWtrPodgrzewanyWzor->hide();
    SwitchWtrOproznianieWzor = new TIlxVarkImageSwitch(this);
    SwitchWtrOproznianieWzor->setObjectName("SwitchWtrOproznianieWzor");
    SwitchWtrOproznianieWzor->SetValue2Picture(InjectorPicture(QColor(0, 0, 220)));
    SwitchWtrOproznianieWzor->hide();

    GroupBoxAktyWtr = Attach(new TIlxVarkGroupBox(PanelMain));
    GroupBoxAktyWtr->setObjectName("GroupBoxAktyWtr");
    GroupBoxAktyWtr->setTitle(QStringLiteral("Aktywne gazowe"));
    GroupBoxAktyWtr->setFixedSize(kPanelMainWidth, 53);
    QFont captionFont = GroupBoxAktyWtr->font();
    captionFont.setPixelSize(kCaptionFontPixels);
    GroupBoxAktyWtr->setFont(captionFont);
    TCaptionOnLineStyle::Apply(*GroupBoxAktyWtr);
    GroupBoxAktyWtr->SetParameterNumber(Par_Silnik_IloscCylindrow);
    GroupBoxAktyWtr->SetCaptionTranslate("650");
    // Aligned, so that its fixed width never caps the column's.
    static_cast<QVBoxLayout*>(PanelMain->layout())->addWidget(GroupBoxAktyWtr, 0, Qt::AlignLeft);
    const QPixmap inactive = InjectorPicture(QColor(200, 200, 200));
    for (int k = 1; k <= 8; ++k) {
        auto* panel = Attach(new TIlxVarkPanel(GroupBoxAktyWtr));
        panel->setObjectName(QStringLiteral("IlxVarkPanelWtr%1").arg(k));
        panel->setFrameStyle(QFrame::NoFrame);
        panel->setGeometry(7 + 18 * (k - 1), 14, k == 8 ? 18 : 17, 36);
        panel->SetParameterNumber(Par_Wtrysk_AktywnoscWtrGazowego1 + k - 1);
        panel->setVisible(k > 5);
        auto* number = new QLabel(QString::number(k), panel);
        number->setObjectName(QStringLiteral("LabelWtr%1").arg(k));
        number->setGeometry(0, 22, 17, 14);
        number->setAlignment(Qt::AlignCenter);
        // A font and colour of its own: the group's flashing does not reach the numbers.
        number->setFont(BoldFont(*number, 13));
        SetFontColor(*number, ToTColor(number->palette().color(QPalette::WindowText)));
        auto* injectorSwitch = Attach(new TIlxVarkImageSwitch(panel));
        injectorSwitch->setObjectName(QStringLiteral("IlxVarkImageSwitchWtr%1").arg(k));
        // Above its number, not under it.
        injectorSwitch->setGeometry(0, 0, 17, 22);
        injectorSwitch->setScaledContents(true);
        injectorSwitch->setCursor(Qt::PointingHandCursor);
        injectorSwitch->setToolTip(QStringLiteral("Stan wtryskiwacza gazowego"));
        injectorSwitch->SetHintTranslate("650_H");
        injectorSwitch->SetValue1(1);
        injectorSwitch->SetValue2(0);
        injectorSwitch->SetValue1Picture(SwitchWtrPodgrzewanyWzor->GetValue1Picture());
        injectorSwitch->SetValue2Picture(inactive);
        injectorSwitch->SetParameterNumber(Par_Wtrysk_AktywnoscWtrGazowego1 + k - 1);
        IlxVarkPanelWtr[static_cast<std::size_t>(k - 1)] = panel;
        IlxVarkImageSwitchWtr[static_cast<std::size_t>(k - 1)] = injectorSwitch;
    }
}

void TFrameWskazniki::SetOscilloscope(const TOscilloscopeSource& source) {
    oscilloscope_ = source;
    GetGuiLogic().SetOscilloscope(source);
    switches_->SetOscilloscope(source);
}

void TFrameWskazniki::BindWindow(const std::shared_ptr<TAVirtualVark>& model) {
    model_ = model;
    PaceValues(!ShowsRecording());
}

void TFrameWskazniki::FinishBinding() {
    switches_->BindFor(model_, BindReason());
    GetGuiLogic().RedrawAtNextRefresh();
}

void TFrameWskazniki::Process() {
    if (processing_) {
        return;
    }
    const auto running = SetForScope(processing_, true);
    TLogicWindowShell::Process();
}

void TFrameWskazniki::PaceValues(bool live) {
    // A live value is shown at a pace a person can read; a recording's value at the cursor
    // follows the technician's hand at once.
    for (TIlxVarkLabelValue* value :
         {LabelValueCisnienieGazu, LabelValueCisnienieMAP, LabelValueTemperaturaGaz,
          LabelValueTemperaturaReduktora, LabelValueNapiecieLambda1, LabelValueNapiecieLambda2,
          LabelValueNapiecieZasilanie, LabelValueRPM}) {
        value->SetPace(live ? kLivePaceMs : 0);
    }
}

void TFrameWskazniki::ProcessWindow() {
    switches_->Process();
    live_.Bind(model_, ShowsRecording());
    if (live_.Update()) {
        TLiveValueWatch::ShowCurrent(this, live_.IsCurrent());
    }
}

bool TFrameWskazniki::CanRestSeen() const {
    return switches_->CanRestSeen() && GetGuiLogic().CanRestSeen();
}

void TFrameWskazniki::EndRest() {
    GetGuiLogic().RedrawAtNextRefresh();
    switches_->UpdateVisibility();
}
