/*
 * Fills a combo box with the options of a model parameter and keeps its selection in step with the
 * parameter's value. Initialize finds the parameter and rebuilds the items; Process and Redraw
 * then lead to Przerysuj, which selects the item whose value matches. A user's choice goes the
 * other way, through OnSelectEvent to the parameter. The items' values live in values_, and the Qt
 * items hold only raw pointers to them, which the delegate also uses for drawing.
 */
#include "TIlxVarkComboBox_2wer.h"

#include "TAVirtualVark.h"
#include "TAVirtualVarkParamWithString.h"
#include "TAVirtualVarkScalarParam.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <numeric>

namespace {

// Room for the scroll bar of a list that scrolls.
constexpr int kScrollBarRoom = 15;
// Space after the widest text.
constexpr int kTextRoom = 10;

/// Draws the items of an owner-drawn combo box in their own fonts.
class TComboItemDelegate final : public QStyledItemDelegate {
public:
    // The combo box is also the Qt parent, so it deletes the delegate and the pointer stays valid
    // for the delegate's life.
    explicit TComboItemDelegate(TIlxVarkComboBox_2wer* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        if (combo_->GetStyle() == TIlxVarkComboStyle::csDropDownList) {
            QStyledItemDelegate::paint(painter, option, index);
        } else {
            painter->save();
            painter->fillRect(option.rect,
                              option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
            QColor color = option.palette.color(QPalette::Text);
            // A row without a value object keeps the painter's font and the palette's text colour.
            if (const TIlxVarkComboBoxValue* item = combo_->ItemValue(index.row())) {
                painter->setFont(item->Font);
                color = item->FontColor;
            }
            painter->setPen(selected ? TIlxVarkComboBox_2wer::SelectedTextColor(color) : color);
            const QRect textRect = option.rect.adjusted(0, 1, 0, 0);
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
            painter->restore();
        }
        if (combo_->vvOnDrawItem) {
            combo_->vvOnDrawItem(combo_, index.row(), option.rect, selected);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (combo_->GetStyle() != TIlxVarkComboStyle::csDropDownList) {
            size.setHeight(combo_->GetItemHt());
        }
        return size;
    }

private:
    TIlxVarkComboBox_2wer* combo_;
};

} // namespace

// Qt emits activated only for a choice by the user, so selecting an item from code does not write
// to the parameter.
TIlxVarkComboBox_2wer::TIlxVarkComboBox_2wer(QWidget* parent) : TIlxVarkScalarBound(parent) {
    setEditable(false);
    // The list and its delegate are made when the list first drops down: a window holds many
    // of these, and making every list cost more than the rest of the box.
    connect(this, &QComboBox::activated, this, [this](int index) { OnSelectEvent(index); });
}

TIlxVarkComboBox_2wer::~TIlxVarkComboBox_2wer() = default;

void TIlxVarkComboBox_2wer::Initialize() {
    // Both pointers are cleared first and set only together, so a parameter that has a scalar but
    // no texts leaves the box unbound.
    handler_ = nullptr;
    texts_ = nullptr;
    TAVirtualVarkScalarParam* scalar = FindScalar(vvParameterNumber_, vvParameterScalarIndex_);
    TAVirtualVarkParamWithString* texts = nullptr;
    // A scalar that was found proves that Model() is not null, so the order of these tests
    // matters.
    if (scalar != nullptr && Model()->GetParamWithString(vvParameterNumber_, texts) && texts != nullptr) {
        handler_ = scalar;
        texts_ = texts;
        Refill(scalar, *texts);
    }
    availability_.Apply(this, vvParameterNumber_, handler_ != nullptr);
    TranslateHint(this);
    if (vvOnValuesRefresh) {
        vvOnValuesRefresh(this);
    }
}

void TIlxVarkComboBox_2wer::Refill(TAVirtualVarkScalarParam* handler, TAVirtualVarkParamWithString& texts) {
    std::vector<double> optionValues;
    std::vector<std::string> optionTexts;
    texts.GetOptions(optionValues, optionTexts);
    // The shorter list sets the number of items: 5 values with 4 texts give 4 items.
    std::vector<std::size_t> order(std::min(optionValues.size(), optionTexts.size()));
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (sorted_) {
        // Sorting positions instead of the texts keeps each text with its value. Equal texts stay
        // in the model's order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return QString::fromStdString(optionTexts[a])
                       .compare(QString::fromStdString(optionTexts[b]), Qt::CaseInsensitive) < 0;
        });
    }
    // Emptying and filling the box would otherwise signal changes of the current index that nobody
    // chose.
    const QSignalBlocker blocker(this);
    // The items go before values_, because their data points into it.
    clear();
    values_.clear();
    for (std::size_t i : order) {
        values_.push_back(std::make_unique<TIlxVarkComboBoxValue>(
            this, handler, QString::fromStdString(optionTexts[i]), optionValues[i]));
        // The pointer stays valid as values_ grows, since the vector moves the owning pointers and
        // not the objects.
        addItem(values_.back()->GetText(), QVariant::fromValue(static_cast<void*>(values_.back().get())));
    }
    // Qt may select the first item added to an empty box; no item counts as chosen until Przerysuj
    // has compared the values.
    setCurrentIndex(-1);
}

TIlxVarkComboBoxValue* TIlxVarkComboBox_2wer::ItemValue(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return static_cast<TIlxVarkComboBoxValue*>(itemData(index).value<void*>());
}

void TIlxVarkComboBox_2wer::Process() {
    if (handler_ != nullptr && handler_->IsChanged()) {
        Redraw();
    }
}

void TIlxVarkComboBox_2wer::Redraw() {
    if (handler_ == nullptr) {
        return;
    }
    Przerysuj();
    if (vvOnValuesRefresh) {
        vvOnValuesRefresh(this);
    }
}

void TIlxVarkComboBox_2wer::Przerysuj() {
    if (handler_ == nullptr) {
        return;
    }
    TakeParamValue();
    const QSignalBlocker blocker(this);
    for (int i = 0; i < count(); ++i) {
        const TIlxVarkComboBoxValue* item = ItemValue(i);
        // The comparison is exact, and the first of several items with the same value wins.
        if (item != nullptr && item->GetValue() == vvParameterValue_) {
            setCurrentIndex(i);
            return;
        }
    }
    // A value that no item has (a code the parameter does not know) must not leave an
    // earlier choice on show: the box shows the parameter's own text instead.
    setCurrentIndex(-1);
    setPlaceholderText(texts_ != nullptr ? QString::fromStdString(texts_->GetValueText()) : QString());
}

void TIlxVarkComboBox_2wer::OnSelectEvent(int index) {
    if (vvOnSelect) {
        vvOnSelect(this);
    }
    // The item is looked up after vvOnSelect, so a handler that refills the box does not leave a
    // stale pointer here.
    const TIlxVarkComboBoxValue* item = ItemValue(index);
    if (item == nullptr) {
        return;
    }
    // A vetoed choice has already been put back by AskAndWrite. After a write, Process redraws
    // only if the parameter reports a change.
    if (AskAndWrite(vvOnValueSet, item->GetValue()) && handler_ != nullptr) {
        Process();
    }
}

int TIlxVarkComboBox_2wer::DropDownWidth(const std::vector<int>& textWidths, int dropDownCount) {
    int width = 0;
    for (int textWidth : textWidths) {
        if (textWidth > width) {
            width = textWidth + kTextRoom;
        }
    }
    // A list of 12 items with room for 10 gets the extra 15 pixels; with exactly 10 items it does
    // not scroll and gets none.
    if (dropDownCount < static_cast<int>(textWidths.size())) {
        width += kScrollBarRoom;
    }
    return width;
}

QColor TIlxVarkComboBox_2wer::SelectedTextColor(const QColor& color) {
    // Each component goes to the opposite extreme: 128 becomes 255 and 129 becomes 0, so (200,
    // 100, 0) turns into (0, 255, 255).
    const auto flip = [](int component) { return component <= 128 ? 255 : 0; };
    return {flip(color.red()), flip(color.green()), flip(color.blue())};
}

void TIlxVarkComboBox_2wer::EnsureItemDelegate() {
    if (itemDelegateSet_) {
        return;
    }
    itemDelegateSet_ = true;
    setItemDelegate(new TComboItemDelegate(this));
}

void TIlxVarkComboBox_2wer::showPopup() {
    EnsureItemDelegate();
    const QFontMetrics metrics(font());
    std::vector<int> widths;
    for (int i = 0; i < count(); ++i) {
        widths.push_back(metrics.horizontalAdvance(itemText(i)));
    }
    droppedWidth_ = DropDownWidth(widths, maxVisibleItems());
    // The width is set before vvOnDropDown runs, so the handler can still override it before the
    // list opens.
    view()->setMinimumWidth(droppedWidth_);
    if (vvOnDropDown) {
        vvOnDropDown(this);
    }
    QComboBox::showPopup();
}

void TIlxVarkComboBox_2wer::SetStyle(TIlxVarkComboStyle style) {
    style_ = style;
    // Before the first drop-down there is nothing to lay out, and calling view() would build the
    // list too early.
    if (itemDelegateSet_) {
        // The item heights follow the style.
        view()->doItemsLayout();
    }
}

void TIlxVarkComboBox_2wer::SetItemHeight(int height) {
    // The fixed style measures its height from the fonts, so a height given in that style is
    // dropped.
    if (style_ != TIlxVarkComboStyle::csOwnerDrawFixed) {
        itemHeight_ = height;
    }
}

int TIlxVarkComboBox_2wer::GetItemHt() const {
    if (style_ == TIlxVarkComboStyle::csOwnerDrawFixed) {
        // Starts from the box's own font, so an empty list still has a height. If this gives 14
        // and the tallest item 17, every row is 19 high.
        int height = QFontMetrics(font()).boundingRect(QStringLiteral("Aj")).height();
        for (int i = 0; i < count(); ++i) {
            const TIlxVarkComboBoxValue* item = ItemValue(i);
            const QFont itemFont = item != nullptr ? item->Font : font();
            height = std::max(height, QFontMetrics(itemFont).boundingRect(itemText(i)).height());
        }
        return height + 2;
    }
    if (itemHeight_ > 0) {
        return itemHeight_;
    }
    return QFontMetrics(font()).height() + 2;
}

void TIlxVarkComboBox_2wer::wheelEvent(QWheelEvent* event) {
    // An ignored wheel event passes to the parent, so scrolling a window with the pointer over an
    // unfocused box does not change its value.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
