/*
 * Couples the controls of the options window to the chart's view changer, to the brand
 * controller's switch key and to the settings ini. A bind before SetControls does only the base
 * class's work; the first one after it connects the handlers and fills the theme list, and later
 * ones just renew the captions. The Apply methods read their control and pass the value to the
 * changer, which is looked up at each call because the chart may not exist.
 */
#include "TGuiOpcjeProgramu.h"

#include "T3DViewChanger.h"
#include "TCustomIniFile.h"
#include "TEventHook.h"
#include "TGuiWykresMap.h"
#include "TKontrolerAplikacjiMarki.h"
#include "Translate.h"
#include "WindowsKeyCodes.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString Tr(const char* key) {
    return QString::fromStdString(::Translate(key));
}

// Shift, Ctrl, Alt (AltGr too) or a Windows key held while the key goes down.
bool IsModifierHeld(const QKeyEvent& event) {
    return IsShortcutKeyEvent(event) ||
           (event.modifiers() & (Qt::ShiftModifier | Qt::GroupSwitchModifier)) != 0;
}

} // namespace

// Has the form OnSwitchKeyDown writes, a name and the code in parentheses, so ShownSwitchKeyText
// can read the code back from it.
const QString TGuiOpcjeProgramu::kDefaultSwitchKeyText = QStringLiteral("` (192)");

TGuiOpcjeProgramu::TGuiOpcjeProgramu() : settings_("TGuiOpcjeProgramu", *this) {}

void TGuiOpcjeProgramu::SetControls(QWidget* form, QPushButton* okButton, QListWidget* themes,
                                    QCheckBox* mapCursor, QCheckBox* mouseCursor, QCheckBox* legend,
                                    QLineEdit* switchKey) {
    form_ = form;
    okButton_ = okButton;
    themes_ = themes;
    mapCursor_ = mapCursor;
    mouseCursor_ = mouseCursor;
    legend_ = legend;
    switchKey_ = switchKey;
}

void TGuiOpcjeProgramu::InstallHandlers() {
    // Each connection uses the sender as its context and ends with that control. The lambdas hold
    // this object, so it has to live as long as the controls do.
    QObject::connect(okButton_, &QPushButton::clicked, okButton_, [this] { OnOkClick(); });
    QObject::connect(themes_, &QListWidget::currentRowChanged, themes_, [this](int) { ApplyTheme(); });
    QObject::connect(mapCursor_, &QCheckBox::toggled, mapCursor_, [this](bool) { ApplyMapCursorOption(); });
    QObject::connect(mouseCursor_, &QCheckBox::toggled, mouseCursor_,
                     [this](bool) { ApplyMouseCursorOption(); });
    QObject::connect(legend_, &QCheckBox::toggled, legend_, [this](bool) { ApplyLegendOption(); });
    new TEventHook(switchKey_, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        // A key the edit does not take goes on as in every window: Return closes the window as
        // its OK does, Tab moves on, Escape and Alt+F4 close it.
        const auto& key = static_cast<const QKeyEvent&>(*event);
        return OnSwitchKeyDown(WindowsKeyCode(key), &key);
    });
}

void TGuiOpcjeProgramu::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TGuiLogic::SetVirtualVark(std::move(model));
    if (form_ == nullptr) {
        return;
    }
    // Qt adds a connection at every connect, so without the flag each further bind would make the
    // handlers run once more per click.
    if (!handlersInstalled_) {
        handlersInstalled_ = true;
        InstallHandlers();
    }
    QString caption = Tr("7");
    // A window title shows "&" as a plain character, so the first one, the mark of an access key
    // in a caption, is taken out: "&Options" becomes "Options".
    if (const qsizetype marker = caption.indexOf(QLatin1Char('&')); marker >= 0) {
        caption.remove(marker, 1);
    }
    form_->setWindowTitle(caption);
    okButton_->setText(Tr("1303"));
    mapCursor_->setText(Tr("1650"));
    mouseCursor_->setText(Tr("1651"));
    legend_->setText(Tr("1652"));
    // The refill changes no choice: the theme stays as it is.
    const QSignalBlocker quiet(themes_);
    // Read before clear(), which resets it to -1. On the first fill it is -1 already, and setting
    // that back leaves no theme selected.
    const int row = themes_->currentRow();
    themes_->clear();
    // The order counts: the row is the number of the theme that ApplyTheme loads, and there must
    // be kThemeCount entries.
    for (const char* key : {"1661", "1662", "1663", "1664", "1665"}) {
        themes_->addItem(Tr(key));
    }
    themes_->setCurrentRow(row);
}

T3DViewChanger* TGuiOpcjeProgramu::ViewChanger() {
    // The chart owns the changer, and this shared pointer is let go on return. Callers use the
    // result at once and do not keep it.
    const std::shared_ptr<TGuiWykresMap> chart = GuiLogicOf<TGuiWykresMap>();
    return chart ? &chart->GetViewChanger() : nullptr;
}

void TGuiOpcjeProgramu::ApplyTheme() {
    const int row = themes_ != nullptr ? themes_->currentRow() : -1;
    T3DViewChanger* changer = ViewChanger();
    // Row 2 loads "THEME_2". Row -1, no selection, loads nothing and leaves the chart as it is.
    if (changer != nullptr && row >= 0 && row < kThemeCount) {
        (void)changer->LoadTheme("THEME_" + std::to_string(row));
    }
}

// With no chart the value goes nowhere for now; the check box still holds it, and the next toggle
// or load passes it on. The two methods below work the same way.
void TGuiOpcjeProgramu::ApplyMapCursorOption() {
    if (T3DViewChanger* changer = ViewChanger()) {
        changer->SetShowMapCursor(mapCursor_->isChecked());
    }
}

void TGuiOpcjeProgramu::ApplyMouseCursorOption() {
    if (T3DViewChanger* changer = ViewChanger()) {
        changer->SetShowMouseCursor(mouseCursor_->isChecked());
    }
}

void TGuiOpcjeProgramu::ApplyLegendOption() {
    if (T3DViewChanger* changer = ViewChanger()) {
        changer->SetShowLegend(legend_->isChecked());
    }
}

void TGuiOpcjeProgramu::OnOkClick() {
    // Nothing is left to confirm here, since each choice took effect when it was made.
    if (form_ != nullptr) {
        form_->close();
    }
}

bool TGuiOpcjeProgramu::OnSwitchKeyDown(std::uint16_t key, const QKeyEvent* event) {
    // With a modifier held the key is a combination, the window's own (Shift+Tab, Alt+F4), and
    // a modifier alone would be taken for its own code: neither switches the car.
    if ((event != nullptr && IsModifierHeld(*event)) || !IsGasPetrolSwitchKeyAllowed(key)) {
        return false;
    }
    if (switchKey_ != nullptr) {
        // The A key gives "A (65)". Without an event there is no name to show, and the text is
        // only " (65)".
        const QString name = event != nullptr ? KeyName(*event) : QString();
        switchKey_->setText(name + QStringLiteral(" (") + QString::number(key) + QStringLiteral(")"));
    }
    if (TKontrolerAplikacjiMarki* brand = GetKontrolerAplikacjiMarki()) {
        brand->SetGasPetrolSwitchKey(key);
    }
    return true;
}

QString TGuiOpcjeProgramu::ShownSwitchKeyText(const QString& stored) {
    // The text ends in the key's code in parentheses; one naming a key that may not switch
    // (Return, Escape or Alt, as an older run could store them) was never taken as the key.
    const qsizetype open = stored.lastIndexOf(QLatin1Char('('));
    bool isCode = false;
    // In "` (192)" the last "(" is at 2, what follows it is "192)", and without its last character
    // that reads as 192. Searching from the end keeps a key named "(" readable: "( (53)" gives 53.
    const int code = open >= 0 && stored.endsWith(QLatin1Char(')'))
                         ? stored.sliced(open + 1).chopped(1).toInt(&isCode)
                         : 0;
    // A text without a readable code is returned as stored. The range is checked before the cast,
    // which would otherwise turn 65728 into 192.
    if (isCode &&
        (code < 0 || code > 0xFFFF || !IsGasPetrolSwitchKeyAllowed(static_cast<std::uint16_t>(code)))) {
        return kDefaultSwitchKeyText;
    }
    return stored;
}

QString TGuiOpcjeProgramu::KeyName(const QKeyEvent& event) {
    // A key code of 0 gives an empty sequence; the text the key types then stands in for the name.
    const QString name = QKeySequence(event.key()).toString(QKeySequence::NativeText);
    return name.isEmpty() ? event.text() : name;
}

void TGuiOpcjeProgramu::LoadSettings(TCustomIniFile& ini) {
    if (themes_ == nullptr) {
        return;
    }
    ini.beginGroup(QStringLiteral("ProgramOptions"));
    {
        // Blocked so that the theme loads once, by the call below, and not a second time through
        // currentRowChanged.
        const QSignalBlocker quiet(themes_);
        themes_->setCurrentRow(ini.value(QStringLiteral("ThemeId"), 0).toInt());
    }
    // Called outright, as are the other Apply methods here: a control set to the value it already
    // has sends no signal, yet the chart still has to receive it.
    ApplyTheme();
    mapCursor_->setChecked(ini.value(QStringLiteral("ShowMapCursor"), false).toBool());
    ApplyMapCursorOption();
    mouseCursor_->setChecked(ini.value(QStringLiteral("ShowMouseCursor"), true).toBool());
    ApplyMouseCursorOption();
    legend_->setChecked(ini.value(QStringLiteral("ShowLegend"), true).toBool());
    ApplyLegendOption();
    // Only the shown text is restored here. The code that really switches is kept under
    // "GasPetrolSwitchKey" in the same section, which the brand controller reads and writes.
    switchKey_->setText(ShownSwitchKeyText(
        ini.value(QStringLiteral("GasPetrolSwitchKey_String"), kDefaultSwitchKeyText).toString()));
    // Both methods must close the group, because the brand controller goes on using the same ini
    // object with full keys such as "Main/WindowState".
    ini.endGroup();
}

void TGuiOpcjeProgramu::SaveSettings(TCustomIniFile& ini) {
    if (themes_ == nullptr) {
        return;
    }
    ini.beginGroup(QStringLiteral("ProgramOptions"));
    // With no theme selected this stores -1, which ApplyTheme passes over after the next load.
    ini.setValue(QStringLiteral("ThemeId"), themes_->currentRow());
    ini.setValue(QStringLiteral("ShowMapCursor"), mapCursor_->isChecked());
    ini.setValue(QStringLiteral("ShowMouseCursor"), mouseCursor_->isChecked());
    ini.setValue(QStringLiteral("ShowLegend"), legend_->isChecked());
    ini.setValue(QStringLiteral("GasPetrolSwitchKey_String"), switchKey_->text());
    ini.endGroup();
}
