#pragma once

#include <QProxyStyle>

class QGroupBox;

/// The look of the indicator column's groups: a thin frame in the palette's mid colour with
/// rounded corners, the caption on its top line at the left, the rows right under the caption.
/// A caption line of its own for each group would take the height of two rows from the
/// column. Everything but the group box is drawn as the application's style draws it.
class TCaptionOnLineStyle final : public QProxyStyle {
public:
    /// Gives the group box this look. One style serves every such box; the application
    /// object owns it.
    static void Apply(QGroupBox& box);

    [[nodiscard]] QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl subControl, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    [[nodiscard]] QSize sizeFromContents(ContentsType type, const QStyleOption* option,
                                         const QSize& contentsSize, const QWidget* widget) const override;
    /// The application style's hints (the hint delay among them). Only the box has this style:
    /// its rows keep the application's.
    [[nodiscard]] int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const override;

private:
    TCaptionOnLineStyle() = default;
};
