#pragma once

#include <QString>
#include <QTranslator>

#include <memory>
#include <string>

/// Qt's own texts (the buttons of question boxes, the file dialogs) in the language of the
/// program's language file, from the translations the system installs for Qt. A language
/// Qt has no translation for, English included, leaves Qt's own English texts.
class TQtTranslations {
public:
    explicit TQtTranslations(QString folder = DefaultFolder());
    ~TQtTranslations();
    TQtTranslations(const TQtTranslations&) = delete;
    TQtTranslations& operator=(const TQtTranslations&) = delete;

    /// Follows the language of the .lng file: the previous translation goes, the new one
    /// (if any) comes. True when Qt's texts are now translated.
    bool Follow(const std::string& languageFile);

    /// The Qt language code of a language file ("pl" for ".../Polish.lng"); empty when Qt
    /// needs no translation or the language is not one of the program's.
    [[nodiscard]] static QString QtLanguageOf(const std::string& languageFile);
    [[nodiscard]] static QString DefaultFolder();

private:
    void Remove();

    QString folder_;
    std::unique_ptr<QTranslator> installed_;
};
