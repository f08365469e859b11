#pragma once

#include <QColor>
#include <QPointer>
#include <QPushButton>

#include <string>
#include <vector>

class QTextEdit;
class TAVirtualVark;
class TIlxVirtualVarkSource;

/// The order of the parameter list.
enum class ESortType { sortNumber = 0, sortName = 1 };

/// One line of the parameter list.
struct EParametr {
    unsigned number = 0;
    std::string name;
    std::string stateText;
    std::string valueText;
    /// Something has looked the number up since the model registered it.
    bool requested = false;
};

/// A diagnostic button of the control kit: a click lists every parameter the bound model has
/// registered (number, registry state, name, value) into a text edit, the ones that nothing
/// has asked for in their own colour; a right-button press switches between number and name
/// order. No window of the program carries one.
class TIlxVirtualVarkInfo : public QPushButton {
public:
    explicit TIlxVirtualVarkInfo(QWidget* parent = nullptr);

    void SetOutput(QTextEdit* output) { vvOutput_ = output; }
    [[nodiscard]] QTextEdit* GetOutput() const { return vvOutput_; }
    void SetVirtualVarkSource(TIlxVirtualVarkSource* source);
    /// The source while it exists and has a name; null otherwise.
    [[nodiscard]] TIlxVirtualVarkSource* GetVirtualVarkSource() const;
    void SetClearMemoAtStart(bool clear) { vvClearMemoAtStart_ = clear; }
    [[nodiscard]] bool GetClearMemoAtStart() const { return vvClearMemoAtStart_; }
    void SetSortType(ESortType sort) { vvSortType_ = sort; }
    [[nodiscard]] ESortType GetSortType() const { return vvSortType_; }

    /// The colour of the lines of parameters that nothing has requested (red).
    QColor TakenParamColor{255, 0, 0};

    void OnMouseDownEvent(Qt::MouseButton button);
    void OnClickEvent();

    /// The lines of every registered parameter of the model, in the order asked for.
    [[nodiscard]] static std::vector<EParametr> ListParams(TAVirtualVark& model, ESortType sort);
    /// A line as the list shows it: number, state, ": ", a tab, name and value.
    [[nodiscard]] static std::string LineText(const EParametr& line);
    /// A number in the general format: at most `precision` significant digits, fixed-point
    /// unless it has more whole digits than that or is below 0.00001, then scientific with
    /// at least `exponentDigits` exponent digits; the comma separates decimals.
    [[nodiscard]] static std::string FormatGeneral(double value, int precision, int exponentDigits);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QTextEdit> vvOutput_;
    QPointer<TIlxVirtualVarkSource> vvVirtualVarkSource_;
    bool vvClearMemoAtStart_ = false;
    ESortType vvSortType_ = ESortType::sortNumber;
};
