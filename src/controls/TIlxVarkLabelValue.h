#pragma once

#include "TIlxVarkBound.h"

#include <QLabel>

/// A label that shows one value of a parameter as a number, formatted by a three-section
/// pattern ("0.00;-0.00;0.00" unless set).
class TIlxVarkLabelValue : public TIlxVarkScalarBound<TIlxVarkLabelValue, QLabel> {
public:
    explicit TIlxVarkLabelValue(QWidget* parent = nullptr);

    void Initialize();
    /// Shows the parameter's value, or the stored value when unbound.
    void Przerysuj();

    void SetFloatFormat(const std::string& format);
    [[nodiscard]] const std::string& GetFloatFormat() const { return vvFloatFormat_; }

    /// A live value the controller has not confirmed since the link was lost shows blank
    /// instead of its last value; the value is still taken, and shown again once current.
    void SetNoCurrentValue(bool none);
    [[nodiscard]] bool HasNoCurrentValue() const { return noCurrentValue_; }

private:
    std::string vvFloatFormat_ = "0.00;-0.00;0.00";
    bool noCurrentValue_ = false;
};
