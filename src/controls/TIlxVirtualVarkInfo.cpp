/*
 * Lists a model's registered parameters as coloured lines in a text edit. A click goes from the
 * source to its model, ListParams turns the entries that are not free into EParametr records, and
 * LineText joins each record into the text that OnClickEvent appends. The sort order is the state
 * shared between the handlers: a right press flips it and the next click uses it. The list is a
 * snapshot, so later changes show only after another click.
 */
#include "TIlxVirtualVarkInfo.h"

#include "MessageBoxFlags.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TIlxVirtualVarkSource.h"

#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kNoModelText = "Problem z portem COM. Sprawdz czy inna aplikacja nie uzywa tego portu COM.";

std::string StateText(EParamBucketInfo state) {
    switch (state) {
    case EParamBucketInfo::PreRegistered:
        return " (PreRegistred)";
    case EParamBucketInfo::Deleted:
        return " (Deleted)";
    default:
        return {};
    }
}

// Drops the zeros that end the decimals, and the separator when nothing is left after it.
std::string TrimDecimals(std::string text) {
    // Without a point the zeros belong to the whole number: 1200 has to stay 1200.
    if (text.find('.') == std::string::npos) {
        return text;
    }
    // The point found above stops the loop at the latest, so 10.00 becomes 10 and not 1.
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

} // namespace

TIlxVirtualVarkInfo::TIlxVirtualVarkInfo(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] { OnClickEvent(); });
}

void TIlxVirtualVarkInfo::SetVirtualVarkSource(TIlxVirtualVarkSource* source) {
    vvVirtualVarkSource_ = source;
}

TIlxVirtualVarkSource* TIlxVirtualVarkInfo::GetVirtualVarkSource() const {
    TIlxVirtualVarkSource* source = vvVirtualVarkSource_;
    return source != nullptr && !source->objectName().isEmpty() ? source : nullptr;
}

void TIlxVirtualVarkInfo::mousePressEvent(QMouseEvent* event) {
    OnMouseDownEvent(event->button());
    QPushButton::mousePressEvent(event);
}

void TIlxVirtualVarkInfo::OnMouseDownEvent(Qt::MouseButton button) {
    // A right press does not make the button emit clicked, so it changes the order without listing
    // anything.
    if (button == Qt::RightButton) {
        vvSortType_ = vvSortType_ == ESortType::sortNumber ? ESortType::sortName : ESortType::sortNumber;
    }
}

void TIlxVirtualVarkInfo::OnClickEvent() {
    const TIlxVirtualVarkSource* source = GetVirtualVarkSource();
    if (source == nullptr) {
        return;
    }
    TAVirtualVark* model = source->GetVirtualVark();
    QTextEdit* output = vvOutput_;
    if (model == nullptr || output == nullptr) {
        if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
            (void)box->Show(TDialogBox::Error, kNoModelText, MB_OK);
        }
        return;
    }
    if (vvClearMemoAtStart_) {
        output->clear();
    }
    QTextCursor cursor(output->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document holds one empty block, which is no line yet: the first line fills it.
    bool fresh = output->document()->isEmpty();
    const auto addLine = [&cursor, &fresh](const QString& text, const QColor& colour) {
        if (!fresh) {
            cursor.insertBlock();
        }
        fresh = false;
        QTextCharFormat format;
        format.setForeground(colour);
        cursor.insertText(text, format);
    };
    // The empty line sets this list apart from earlier text; in an empty document it fills the
    // first block and the list starts on the second line.
    if (!vvClearMemoAtStart_) {
        addLine(QString(), Qt::black);
    }
    for (const EParametr& line : ListParams(*model, vvSortType_)) {
        addLine(QString::fromStdString(LineText(line)), line.requested ? QColor(Qt::black) : TakenParamColor);
    }
}

std::vector<EParametr> TIlxVirtualVarkInfo::ListParams(TAVirtualVark& model, ESortType sort) {
    std::vector<EParametr> lines;
    for (int number = 0; number < static_cast<int>(TVirtVarkParamBucket::kModelCapacity); ++number) {
        TAVirtualVarkParamHandler* handler = nullptr;
        EParamBucketInfo state = EParamBucketInfo::Free;
        EParametr line;
        // Commands are registered too: an entry with any object counts, not only values.
        (void)model.GetParamInfo(number, handler, state, line.name, line.requested);
        // The state starts as Free, so a number the call leaves untouched is skipped too.
        if (state == EParamBucketInfo::Free) {
            continue;
        }
        line.number = static_cast<unsigned>(number);
        line.stateText = StateText(state);
        // A null handler or one of another kind fails the cast, and its line then ends after the
        // name. Only the value at index 0 is shown.
        if (const auto* scalar = dynamic_cast<const TAVirtualVarkScalarParam*>(handler);
            scalar != nullptr && scalar->GetCount() > 0) {
            line.valueText = " = " + FormatGeneral(scalar->GetValueAt(0), 4, 3);
        }
        lines.push_back(std::move(line));
    }
    if (sort == ESortType::sortName) {
        // The lines arrive in number order and the stable sort keeps that order among equal names.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const EParametr& a, const EParametr& b) { return a.name < b.name; });
    }
    return lines;
}

std::string TIlxVirtualVarkInfo::LineText(const EParametr& line) {
    return std::to_string(line.number) + line.stateText + ": \t" + line.name + line.valueText;
}

std::string TIlxVirtualVarkInfo::FormatGeneral(double value, int precision, int exponentDigits) {
    // Infinities and NaN print without an exponent, which the parsing below relies on.
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    }
    if (value == 0) {
        return "0";
    }
    char buffer[64];
    // Rounding comes before the choice of form: with precision 4, 9999.6 gives 1.000e+04, so its
    // exponent 4 selects the scientific form and the result is 1E+004.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    const std::string scientific(buffer);
    const std::size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string text;
    if (exponent >= precision || exponent < -5) {
        const int magnitude = std::abs(exponent);
        std::snprintf(buffer, sizeof buffer, "%0*d", exponentDigits, magnitude);
        text = TrimDecimals(scientific.substr(0, e)) + "E" + (exponent < 0 ? "-" : "+") + buffer;
    } else {
        // The exponent decides how many decimals remain: 12.3456 with precision 4 has exponent 1,
        // which leaves 4 - 1 - 1 = 2 decimals and gives 12,35.
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, precision - 1 - exponent), value);
        text = TrimDecimals(buffer);
    }
    // The comma goes in last because TrimDecimals looks for a point.
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}
