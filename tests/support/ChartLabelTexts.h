#pragma once

// The texts a Qt chart draws (its axis labels among them), as the user reads them: the
// chart's scene is laid out first.

#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QRegularExpression>
#include <QStringList>

inline QStringList ChartTexts(QChart& chart) {
    QApplication::processEvents();
    QStringList texts;
    if (chart.scene() == nullptr) {
        return texts;
    }
    for (QGraphicsItem* item : chart.scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && text->isVisible()) {
            texts << text->toPlainText();
        }
    }
    return texts;
}

/// The drawn numbers with decimals: "2,55" in the program's format; "2.55" shows the C locale.
inline QStringList DecimalNumbers(const QStringList& texts, QChar separator) {
    const QRegularExpression number(QStringLiteral("\\d[%1]\\d").arg(QRegularExpression::escape(separator)));
    return texts.filter(number);
}
