#pragma once

#include "TColorHls.h"
#include "TNotifyEventList.h"

#include <QWidget>

#include <string>

class QCheckBox;
class TCustomIniFile;
class TChoicePresenter;
class TSeriaWykresu;

/// A legend item beside a check box: draws a sample of a chart series in the series' colour
/// (three dashes, or five dots for a dotted series), lets the user choose that colour with a
/// click, and makes the check box the switch that shows or hides the series.
class TLegendaWykresu : public QWidget {
public:
    static constexpr int kWidth = 30;

    TLegendaWykresu();

    /// The widget named so among the owner's descendants, or null.
    [[nodiscard]] static QWidget* FindOwnerComponent(QWidget* owner, const std::string& name);
    /// Attaches to the owner's check box "CheckBox" + `SeriesName`; without one the item stays
    /// unattached.
    void AttachByName(QWidget* owner);
    /// Stands at the left of the check box's parent and takes over the check box's clicks.
    void AttachCheckBox(QCheckBox* box);
    void SetSeries(TSeriaWykresu* series) { series_ = series; }
    /// The first call only: the item's colour (the series keeps its own until a state or
    /// colour is applied).
    void SetDefaultColor(TColor color);
    void SetDotted() { dotted_ = true; }
    /// The dialog that chooses a colour on a click (not owned; none: clicks do nothing).
    void SetColorChooser(TChoicePresenter* chooser) { chooser_ = chooser; }

    [[nodiscard]] TColor GetColor() const { return color_; }
    [[nodiscard]] bool IsDotted() const { return dotted_; }
    [[nodiscard]] bool IsSeriesShown() const { return shown_; }
    [[nodiscard]] QCheckBox* GetAttachedCheckBox() const { return box_; }
    [[nodiscard]] TSeriaWykresu* GetSeries() const { return series_; }

    /// Shows or hides the series and ticks the check box accordingly.
    void SetState(bool shown);
    /// Enables or disables the item, its check box and the check box's panel.
    void SetEnabled(bool enabled);
    void OnCheckBoxClick(QObject* sender);
    /// Asks for a colour; a confirmed one colours the item and the series.
    void OnLegendClick();

    /// Keys SeriesName + "Color" (the colour, 0x00BBGGRR) and SeriesName + "State" (1 or 0)
    /// of the section; a colour that is no colour keeps the present one.
    void LoadSettings(const std::string& section, TCustomIniFile& ini);
    void SaveSettings(const std::string& section, TCustomIniFile& ini) const;

    /// The rectangles drawn at this size (right and bottom edges exclusive).
    [[nodiscard]] static std::vector<QRect> BoxesFor(int width, int height, bool dotted);

    int Group = 0;
    std::string SeriesName;
    /// A colour or state has been applied.
    TNotifyEventList OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSeriaWykresu* series_ = nullptr;
    QCheckBox* box_ = nullptr;
    TChoicePresenter* chooser_ = nullptr;
    TColor color_ = 0;
    bool defaultColorSet_ = false;
    bool shown_ = false;
    bool dotted_ = false;
};
