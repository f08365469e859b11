#pragma once

#include "TIlxVarkBound.h"
#include "TIlxVarkComboBoxValue.h"
#include "TIlxVarkKitEvents.h"

#include <QComboBox>

#include <functional>
#include <memory>
#include <vector>

class TAVirtualVarkParamWithString;

/// How the items of a bound combo box are drawn: by the style, or by the control in each
/// item's own font, all items as high as the highest (fixed) or each by its own height.
enum class TIlxVarkComboStyle { csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

/// A choice list bound to a parameter whose values have texts: binding fills the items from
/// the parameter's options, a redraw selects the item of the parameter's value, and the
/// user's choice writes its value.
class TIlxVarkComboBox_2wer : public TIlxVarkScalarBound<TIlxVarkComboBox_2wer, QComboBox> {
public:
    /// Told after an item was drawn by the control: control, item, rectangle, selected.
    using TDrawItemEvent = std::function<void(QObject* sender, int index, const QRect& rect, bool selected)>;

    explicit TIlxVarkComboBox_2wer(QWidget* parent = nullptr);
    ~TIlxVarkComboBox_2wer() override;

    void Initialize();
    /// Redraws on a change of the parameter, then tells `vvOnValuesRefresh`.
    void Process();
    /// Redraws the current value and its list, changed or not, when bound.
    void Redraw();
    /// Selects the first item whose value equals the parameter's; none: no item is selected
    /// and the box shows the parameter's text for its value.
    void Przerysuj();

    /// The combo box's name for setting the index of the value.
    void SetParameretValueNumber(int index) { SetParameterScalarIndex(index); }

    void SetStyle(TIlxVarkComboStyle style);
    [[nodiscard]] TIlxVarkComboStyle GetStyle() const { return style_; }
    /// Items ordered by their text.
    void SetSorted(bool sorted) { sorted_ = sorted; }
    [[nodiscard]] bool GetSorted() const { return sorted_; }
    /// Lines the open list shows without scrolling.
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }
    [[nodiscard]] int GetDropDownCount() const { return maxVisibleItems(); }
    /// The height of the items of an owner-drawn variable list; ignored in the fixed style.
    void SetItemHeight(int height);
    /// The height every item is drawn with.
    [[nodiscard]] int GetItemHt() const;

    /// The value object of an item; null for an item added without one.
    [[nodiscard]] TIlxVarkComboBoxValue* ItemValue(int index) const;
    /// The width the open list was given when it last opened.
    [[nodiscard]] int GetDroppedWidth() const { return droppedWidth_; }
    /// The width of the open list for items of these text widths in pixels: each text that is
    /// wider than the width reached so far sets it to its own width plus 10; a list with more
    /// items than lines gets 15 more for its scroll bar.
    [[nodiscard]] static int DropDownWidth(const std::vector<int>& textWidths, int dropDownCount);
    /// The text colour of a selected item: each of red, green and blue becomes 255 when it is
    /// 128 or less, 0 otherwise.
    [[nodiscard]] static QColor SelectedTextColor(const QColor& color);

    /// The user chose an item.
    void OnSelectEvent(int index);

    TDrawItemEvent vvOnDrawItem;
    TNotifyEvent vvOnDropDown;
    TVarkValueSetEvent vvOnValueSet;
    TNotifyEvent vvOnSelect;
    TNotifyEvent vvOnValuesRefresh;

    void showPopup() override;

protected:
    /// The wheel chooses only in the box that has the focus; over any other it scrolls the
    /// window, so scrolling past a box never writes a setting.
    void wheelEvent(QWheelEvent* event) override;

private:
    void Refill(TAVirtualVarkScalarParam* handler, TAVirtualVarkParamWithString& texts);
    /// Gives the list its item delegate, which makes the list.
    void EnsureItemDelegate();

    TIlxVarkComboStyle style_ = TIlxVarkComboStyle::csDropDownList;
    bool sorted_ = false;
    int itemHeight_ = 0;
    int droppedWidth_ = 0;
    bool itemDelegateSet_ = false;
    std::vector<std::unique_ptr<TIlxVarkComboBoxValue>> values_;
    TAVirtualVarkParamWithString* texts_ = nullptr;
};
