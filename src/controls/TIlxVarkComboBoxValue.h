#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class TAVirtualVarkScalarParam;
class TIlxVarkComboBox_2wer;

/// One choice of a bound combo box: its text, the value it writes, and the font it is drawn
/// in (the combo box's font when the item was made; a window may change it).
class TIlxVarkComboBoxValue {
public:
    TIlxVarkComboBoxValue(TIlxVarkComboBox_2wer* owner, TAVirtualVarkScalarParam* handler, QString text,
                          double value);

    [[nodiscard]] TIlxVarkComboBox_2wer* GetOwner() const { return owner_; }
    [[nodiscard]] TAVirtualVarkScalarParam* GetHandler() const { return handler_; }
    [[nodiscard]] const QString& GetText() const { return text_; }
    [[nodiscard]] double GetValue() const { return value_; }

    QFont Font;
    QColor FontColor;

private:
    TIlxVarkComboBox_2wer* owner_;
    TAVirtualVarkScalarParam* handler_;
    QString text_;
    double value_;
};
