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

#include <array>

namespace {

// The side-specific codes of Shift, Ctrl and Alt, in the order they are tested: a later
// one held wins.
constexpr std::array<std::uint16_t, 6> kSidedModifiers = {160, 161, 162, 163, 164, 165};

QString Tr(const char* key) {
    return QString::fromStdString(::Translate(key));
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr;
}

} // namespace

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
    QObject::connect(okButton_, &QPushButton::clicked, okButton_, [this] { OnOkClick(); });
    QObject::connect(themes_, &QListWidget::currentRowChanged, themes_, [this](int) { ApplyTheme(); });
    QObject::connect(mapCursor_, &QCheckBox::toggled, mapCursor_, [this](bool) { ApplyMapCursorOption(); });
    QObject::connect(mouseCursor_, &QCheckBox::toggled, mouseCursor_,
                     [this](bool) { ApplyMouseCursorOption(); });
    QObject::connect(legend_, &QCheckBox::toggled, legend_, [this](bool) { ApplyLegendOption(); });
    new TEventHook(switchKey_, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // The focus still moves with Tab.
        if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
            return false;
        }
        const bool pressed = event->type() == QEvent::KeyPress;
        TrackModifiers(key, pressed);
        // Escape closes the window, as in every other window, and is never the switch key.
        if (key.key() == Qt::Key_Escape) {
            return false;
        }
        if (pressed) {
            const std::uint16_t code = WindowsKeyCode(key);
            if (code != 0) {
                OnSwitchKeyDown(code, &key);
            }
        }
        return true;
    });
}

void TGuiOpcjeProgramu::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TGuiLogic::SetVirtualVark(std::move(model));
    if (form_ == nullptr) {
        return;
    }
    if (!handlersInstalled_) {
        handlersInstalled_ = true;
        InstallHandlers();
    }
    QString caption = Tr("7");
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
    const int row = themes_->currentRow();
    themes_->clear();
    for (const char* key : {"1661", "1662", "1663", "1664", "1665"}) {
        themes_->addItem(Tr(key));
    }
    themes_->setCurrentRow(row);
}

T3DViewChanger* TGuiOpcjeProgramu::ViewChanger() {
    const std::shared_ptr<TGuiWykresMap> chart = GuiLogicOf<TGuiWykresMap>();
    return chart ? &chart->GetViewChanger() : nullptr;
}

void TGuiOpcjeProgramu::ApplyTheme() {
    const int row = themes_ != nullptr ? themes_->currentRow() : -1;
    T3DViewChanger* changer = ViewChanger();
    if (changer != nullptr && row >= 0 && row < kThemeCount) {
        (void)changer->LoadTheme("THEME_" + std::to_string(row));
    }
}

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
    if (form_ != nullptr) {
        form_->close();
    }
}

void TGuiOpcjeProgramu::TrackModifiers(const QKeyEvent& event, bool pressed) {
    const std::uint16_t code = WindowsKeyCode(event);
    const bool sided = code >= kSidedModifiers.front() && code <= kSidedModifiers.back();
    if (IsModifierKey(event.key()) && sided) {
        if (pressed) {
            heldModifiers_.insert(code);
        } else {
            heldModifiers_.erase(code);
        }
    }
    // A modifier released while the focus was elsewhere is no longer held; the key of this
    // very event may not be among its own modifiers yet.
    const auto drop = [this, &event](Qt::KeyboardModifier modifier, int key, std::uint16_t left) {
        if (!event.modifiers().testFlag(modifier) && event.key() != key) {
            heldModifiers_.erase(left);
            heldModifiers_.erase(static_cast<std::uint16_t>(left + 1));
        }
    };
    drop(Qt::ShiftModifier, Qt::Key_Shift, 160);
    drop(Qt::ControlModifier, Qt::Key_Control, 162);
    if (event.key() != Qt::Key_AltGr) {
        drop(Qt::AltModifier, Qt::Key_Alt, 164);
    }
}

void TGuiOpcjeProgramu::OnSwitchKeyDown(std::uint16_t key, const QKeyEvent* event) {
    if (!IsGasPetrolSwitchKeyAllowed(key)) {
        return;
    }
    for (const std::uint16_t modifier : kSidedModifiers) {
        if (heldModifiers_.count(modifier) != 0) {
            key = modifier;
        }
    }
    if (switchKey_ != nullptr) {
        switchKey_->setText(KeyName(key, event) + QStringLiteral(" (") + QString::number(key) +
                            QStringLiteral(")"));
    }
    if (TKontrolerAplikacjiMarki* brand = GetKontrolerAplikacjiMarki()) {
        brand->SetGasPetrolSwitchKey(key);
    }
}

QString TGuiOpcjeProgramu::ShownSwitchKeyText(const QString& stored) {
    // The text ends in the key's code in parentheses; one naming a key that may not switch
    // (Escape, as an older run could store it) was never taken as the key.
    const qsizetype open = stored.lastIndexOf(QLatin1Char('('));
    bool isCode = false;
    const int code = open >= 0 && stored.endsWith(QLatin1Char(')'))
                         ? stored.sliced(open + 1).chopped(1).toInt(&isCode)
                         : 0;
    if (isCode &&
        (code < 0 || code > 0xFFFF || !IsGasPetrolSwitchKeyAllowed(static_cast<std::uint16_t>(code)))) {
        return kDefaultSwitchKeyText;
    }
    return stored;
}

QString TGuiOpcjeProgramu::KeyName(std::uint16_t key, const QKeyEvent* event) {
    switch (key) {
    case 16:
    case 160:
        return QStringLiteral("Shift");
    case 161:
        return QStringLiteral("Right Shift");
    case 17:
    case 162:
    case 163:
        return QStringLiteral("Ctrl");
    case 18:
    case 164:
    case 165:
        return QStringLiteral("Alt");
    default:
        break;
    }
    if (event == nullptr) {
        return {};
    }
    const QString name = QKeySequence(event->key()).toString(QKeySequence::NativeText);
    return name.isEmpty() ? event->text() : name;
}

void TGuiOpcjeProgramu::LoadSettings(TCustomIniFile& ini) {
    if (themes_ == nullptr) {
        return;
    }
    ini.beginGroup(QStringLiteral("ProgramOptions"));
    {
        const QSignalBlocker quiet(themes_);
        themes_->setCurrentRow(ini.value(QStringLiteral("ThemeId"), 0).toInt());
    }
    ApplyTheme();
    mapCursor_->setChecked(ini.value(QStringLiteral("ShowMapCursor"), false).toBool());
    ApplyMapCursorOption();
    mouseCursor_->setChecked(ini.value(QStringLiteral("ShowMouseCursor"), true).toBool());
    ApplyMouseCursorOption();
    legend_->setChecked(ini.value(QStringLiteral("ShowLegend"), true).toBool());
    ApplyLegendOption();
    switchKey_->setText(ShownSwitchKeyText(
        ini.value(QStringLiteral("GasPetrolSwitchKey_String"), kDefaultSwitchKeyText).toString()));
    ini.endGroup();
}

void TGuiOpcjeProgramu::SaveSettings(TCustomIniFile& ini) {
    if (themes_ == nullptr) {
        return;
    }
    ini.beginGroup(QStringLiteral("ProgramOptions"));
    ini.setValue(QStringLiteral("ThemeId"), themes_->currentRow());
    ini.setValue(QStringLiteral("ShowMapCursor"), mapCursor_->isChecked());
    ini.setValue(QStringLiteral("ShowMouseCursor"), mouseCursor_->isChecked());
    ini.setValue(QStringLiteral("ShowLegend"), legend_->isChecked());
    ini.setValue(QStringLiteral("GasPetrolSwitchKey_String"), switchKey_->text());
    ini.endGroup();
}
