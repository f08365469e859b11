#pragma once

#include "TModalWindowLogic.h"
#include "TTextTableModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProgressBar;
class QPushButton;
class QTableView;
class TChoicePresenter;

/// What the recorder and the OBD-adapter update windows share: the device's table above
/// the table of package images, the progress gauge, the update and load buttons, and who
/// asks for a package file.
class TPackageWindowLogic : public TModalWindowLogic {
public:
    TPackageWindowLogic();
    ~TPackageWindowLogic() override;

    void SetGrids(QTableView* device, QTableView* images);
    void SetButtons(QPushButton* update, QPushButton* load);
    void SetGauge(QProgressBar* gauge);
    /// Who asks for a package file (the program's file dialog unless set).
    void SetFileChooser(std::unique_ptr<TChoicePresenter> chooser);

protected:
    virtual void UpdateClicked() = 0;
    virtual void LoadClicked() = 0;
    /// How many images the package table lists.
    [[nodiscard]] virtual unsigned ImageCount() const = 0;
    /// The image table, the load button and (with an image listed) the update button.
    void SetControlsEnabled(bool enabled);
    /// The image rows, one empty row when there is none; the first is selected and the update
    /// button is enabled when there is one and `mayUpdate`.
    void ShowImageRows(std::vector<std::vector<std::string>> rows, std::size_t columns, bool mayUpdate);
    void SetGaugeValue(int value);
    /// Asks for a package file, starting in the program folder's "Firmware/" when there is
    /// one; the path of an existing file, nothing when cancelled.
    [[nodiscard]] std::optional<std::string> ChoosePackage(const std::string& programFolder,
                                                           const std::string& filterKey);

    TTextTableModel deviceTable_;
    TTextTableModel imageTable_;
    QTableView* deviceView_ = nullptr;
    QTableView* imageView_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QProgressBar* gauge_ = nullptr;

private:
    std::unique_ptr<TChoicePresenter> chooser_;
};
