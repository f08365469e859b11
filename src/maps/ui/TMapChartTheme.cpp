/*
 * Turns JSON text into a chart theme. LoadMapChartTheme fetches the text from the Qt resources and
 * hands it to ParseMapChartTheme, which reads the chart's colours and then each series' look
 * through ReadColour. The caller's theme is replaced only once everything has parsed; a failure
 * leaves it untouched and fills error.
 */
#include "TMapChartTheme.h"

#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// "#RRGGBB" as a program colour (red in the low byte).
bool ReadColour(const QJsonObject& object, const char* key, TColor& colour) {
    // A missing key counts as success and leaves colour as it was, so the default stands; a value
    // that is not a string is refused.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined()) {
        return true;
    }
    const QColor parsed = QColor::fromString(value.toString());
    if (!parsed.isValid()) {
        return false;
    }
    // For example, "#102030" becomes 0x302010.
    colour = static_cast<TColor>(parsed.red()) | (static_cast<TColor>(parsed.green()) << 8) |
             (static_cast<TColor>(parsed.blue()) << 16);
    return true;
}

} // namespace

bool ParseMapChartTheme(const std::string& name, const std::string& text, TMapChartTheme& theme,
                        std::string& error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &parseError);
    if (document.isNull() || !document.isObject()) {
        error = "not a chart theme: " + parseError.errorString().toStdString();
        return false;
    }
    const QJsonObject root = document.object();
    TMapChartTheme read;
    read.Name = name;
    if (!ReadColour(root, "background", read.Background) ||
        !ReadColour(root, "plotBackground", read.PlotBackground) || !ReadColour(root, "text", read.Text) ||
        !ReadColour(root, "grid", read.Grid)) {
        error = "a chart colour is not a colour";
        return false;
    }
    // Without a series object the loop has nothing to do and the theme is still accepted.
    const QJsonObject series = root.value(QLatin1String("series")).toObject();
    for (auto it = series.begin(); it != series.end(); ++it) {
        const QJsonObject look = it.value().toObject();
        TMapSeriesLook entry;
        TColor colour = 0;
        // Testing for the key first keeps -1 in a look without a colour; otherwise the 0 above
        // would be stored as black.
        if (look.contains(QLatin1String("color"))) {
            if (!ReadColour(look, "color", colour)) {
                error = "the colour of " + it.key().toStdString() + " is not a colour";
                return false;
            }
            entry.Color = colour;
        }
        // A size that is missing or not a number becomes -1.
        entry.Size = look.value(QLatin1String("size")).toDouble(-1.0);
        read.Series[it.key().toStdString()] = entry;
    }
    theme = std::move(read);
    return true;
}

bool LoadMapChartTheme(const std::string& name, TMapChartTheme& theme, std::string& error) {
    QFile file(QStringLiteral(":/themes/") + QString::fromStdString(name) + QStringLiteral(".json"));
    if (name.empty() || !file.open(QIODevice::ReadOnly)) {
        error = "no chart theme " + name;
        return false;
    }
    return ParseMapChartTheme(name, file.readAll().toStdString(), theme, error);
}
