/*
 * Keeps what the package-update windows have in common: the window hands over its grids, buttons
 * and gauge, and the derived logic fills and switches them through the helpers here. Clicks are
 * passed on to the derived UpdateClicked and LoadClicked. The update button follows the number of
 * images, which SetControlsEnabled asks of ImageCount and ShowImageRows takes from its rows.
 */
#include "TPackageWindowLogic.h"

#include "TQtChoicePresenter.h"
#include "Translate.h"

#include <QDir>
#include <QFileInfo>

#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

TPackageWindowLogic::TPackageWindowLogic() = default;

TPackageWindowLogic::~TPackageWindowLogic() = default;

void TPackageWindowLogic::SetGrids(QTableView* device, QTableView* images) {
    deviceView_ = device;
    imageView_ = images;
    ShowTextTable(device, &deviceTable_);
    ShowTextTable(images, &imageTable_);
}

void TPackageWindowLogic::SetButtons(QPushButton* update, QPushButton* load) {
    updateButton_ = update;
    loadButton_ = load;
    // The button is the context object, so the connection ends with the button; the handler holds
    // a bare this, so the logic has to live as long as the button can be clicked.
    QObject::connect(update, &QPushButton::clicked, update, [this] { UpdateClicked(); });
    QObject::connect(load, &QPushButton::clicked, load, [this] { LoadClicked(); });
    // Stays off until ShowImageRows or SetControlsEnabled finds an image to install.
    update->setEnabled(false);
}

void TPackageWindowLogic::SetGauge(QProgressBar* gauge) {
    gauge_ = gauge;
    gauge->setRange(0, 100);
    gauge->setValue(0);
}

void TPackageWindowLogic::SetGaugeValue(int value) {
    if (gauge_ != nullptr) {
        gauge_->setValue(value);
    }
}

void TPackageWindowLogic::SetFileChooser(std::unique_ptr<TChoicePresenter> chooser) {
    chooser_ = std::move(chooser);
}

std::optional<std::string> TPackageWindowLogic::ChoosePackage(const std::string& programFolder,
                                                              const std::string& filterKey) {
    if (!chooser_) {
        chooser_ = std::make_unique<TQtChoicePresenter>();
    }
    // Goes in as the starting folder and is read back as the picked path. The folder must end in a
    // separator, since "Firmware/" is appended as it is.
    std::string chosen = programFolder;
    if (QDir(QString::fromStdString(programFolder + "Firmware/")).exists()) {
        chosen += "Firmware/";
    }
    // A confirmed path that does not exist counts as a cancelled choice.
    if (!chooser_->ChooseFileToOpen(Translate("1030"), Translate(filterKey), chosen) ||
        !QFileInfo::exists(QString::fromStdString(chosen))) {
        return std::nullopt;
    }
    return chosen;
}

void TPackageWindowLogic::SetControlsEnabled(bool enabled) {
    for (QWidget* control : {static_cast<QWidget*>(imageView_), static_cast<QWidget*>(loadButton_)}) {
        if (control != nullptr) {
            control->setEnabled(enabled);
        }
    }
    if (updateButton_ != nullptr) {
        // Enabling the controls with no image listed still leaves this button off.
        updateButton_->setEnabled(enabled && ImageCount() > 0);
    }
}

void TPackageWindowLogic::ShowImageRows(std::vector<std::vector<std::string>> rows, std::size_t columns,
                                        bool mayUpdate) {
    // Taken before the filler row is added, so that row never counts as an image.
    const bool any = !rows.empty();
    if (!any) {
        // One row of empty texts: with 3 columns, three empty cells.
        rows.emplace_back(columns, std::string());
    }
    imageTable_.SetRows(rows);
    if (imageView_ != nullptr) {
        // Has to follow SetRows, because the model reset drops the view's selection.
        imageView_->selectRow(0);
    }
    if (updateButton_ != nullptr) {
        updateButton_->setEnabled(any && mayUpdate);
    }
}
