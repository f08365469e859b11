#pragma once

#include <QString>

#include <cstdint>
#include <string>

class QWidget;
class TAVirtualVark;
class TAVirtualVarkScalarParam;
class TIlxVarkLangTranslator;
class TIlxVirtualVarkSource;

/// What every bound control shares: the binding source through which it reaches the model,
/// the translator of its text keys, and its hint and caption keys.
class TIlxVarkBinding {
public:
    void SetVirtualVarkSource(TIlxVirtualVarkSource* source) { vvVirtualVarkSource_ = source; }
    [[nodiscard]] TIlxVirtualVarkSource* GetVirtualVarkSource() const { return vvVirtualVarkSource_; }
    [[nodiscard]] TIlxVarkLangTranslator* GetLang() const { return vvLangTranslator_; }
    [[nodiscard]] const std::string& GetHintTranslate() const { return vvHintTranslate_; }
    [[nodiscard]] const std::string& GetCaptionTranslate() const { return vvCaptionTranslate_; }

    /// The program-wide count of parameter lookups by bound controls: a source whose
    /// controls may have changed parameters since it last looked sees a different count.
    [[nodiscard]] static std::uint64_t LookupCount();

protected:
    /// The model of the source; null without source or model.
    [[nodiscard]] TAVirtualVark* Model() const;
    /// The translation of a key: false when there is no translator or the key is empty.
    [[nodiscard]] bool Translation(const std::string& key, QString& text) const;
    /// The hint key's translation becomes the control's hint; with `onlyOverAHint`, only when
    /// the control already has one.
    void TranslateHint(QWidget* control, bool onlyOverAHint = false) const;
    /// The scalar parameter of the number with a value at the index; null when the model lacks
    /// either (a lookup never raises, an index outside the values included).
    [[nodiscard]] TAVirtualVarkScalarParam* FindScalar(int number, int index) const;
    /// Every lookup of a parameter by a control adds to `LookupCount`.
    static void CountLookup();

    TIlxVirtualVarkSource* vvVirtualVarkSource_ = nullptr;
    TIlxVarkLangTranslator* vvLangTranslator_ = nullptr;
    std::string vvHintTranslate_;
    std::string vvCaptionTranslate_;
};

/// Keeps a value control from looking editable when it is bound to nothing: a control with
/// a parameter number that the model lacks is disabled, and enabled again once a later
/// binding finds it. Only what this class disabled is ever enabled again, so a control that
/// its window disabled stays disabled. Number 0 names no parameter: such a control is left
/// as it is.
class TIlxVarkAvailability {
public:
    void Apply(QWidget* control, int number, bool bound);
    [[nodiscard]] bool DisabledByKit() const { return disabledByKit_; }

private:
    bool disabledByKit_ = false;
};
