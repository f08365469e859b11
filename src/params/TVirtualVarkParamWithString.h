#pragma once

#include "TAVirtualVarkParamWithString.h"

#include <string>
#include <vector>

class TVirtVarkLangTranslator;

/// The choice texts of a parameter. A converter that offers a choice list derives from a
/// scalar converter and from this class, so one object holds both the value and the texts.
///
/// An option's text is either a language-file key or a literal text shown as stored. The
/// visible lists hold the texts to show and are rebuilt on every change of an option and,
/// through `Retranslate`, when the model's language changes, so readers never translate.
/// Option values are unique and compared for exact equality (they are small whole numbers).
///
/// The translator is the model's and is borrowed: the model outlives its parameters.
class TVirtualVarkParamWithString : public TAVirtualVarkParamWithString {
public:
    /// Without a translator every key shows as missing (the key and " -Err in transl.").
    explicit TVirtualVarkParamWithString(TVirtVarkLangTranslator* translator);
    ~TVirtualVarkParamWithString() override;

    void GetOptions(std::vector<double>& values, std::vector<std::string>& texts) const override;
    [[nodiscard]] std::string GetTextForValue(double value) const override;
    /// Raises std::out_of_range when the scalar face has no values.
    [[nodiscard]] std::string GetValueText() const override;

    /// Adds an option shown through the language file. A value that already has an option
    /// changes nothing, neither its kind nor its text.
    virtual void AddOption(double value, const std::string& key);
    /// Adds an option shown exactly as given. A value that already has an option gets this
    /// literal text instead (see `SetOptionText`).
    virtual void AddLiteralOption(double value, const std::string& text);
    /// Removes the option of the value, if there is one.
    virtual void RemoveOption(double value);
    /// Turns the value's option into a keyed one with this key, if there is one.
    virtual void SetOptionKey(double value, const std::string& key);
    /// Turns the value's option into a literal one with this text, if there is one.
    virtual void SetOptionText(double value, const std::string& text);
    virtual void ClearOptions();
    /// Rebuilds the visible texts; keys are looked up anew, so after a language change
    /// they show the new language.
    virtual void Retranslate();

private:
    enum class TOptionKind { Key = 0, Literal = 1 };

    /// Index of the option of the value, or -1.
    [[nodiscard]] int FindOption(double value) const;
    [[nodiscard]] std::string TranslateKey(const std::string& key) const;

    std::vector<TOptionKind> kinds_;
    std::vector<double> values_;
    std::vector<std::string> texts_;
    std::vector<double> visibleValues_;
    std::vector<std::string> visibleTexts_;
    TVirtVarkLangTranslator* translator_;
};
