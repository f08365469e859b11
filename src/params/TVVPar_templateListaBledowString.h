#pragma once

#include "TVVPar_templateListaBledow.h"
#include "TVirtualVarkParamWithString.h"

class TVirtVarkLangTranslator;

/// The recorded-error list with a text for every error code: the model adds one option per
/// code, and `GetTextForValue` of an entry gives its text in the current language. The
/// model registers its hard face; lookups reach the list and text faces of the same object.
class TVVPar_templateListaBledowString : public TVirtualVarkParamWithString,
                                         public TVVPar_templateListaBledow {
public:
    /// The translator is the model's and is borrowed.
    TVVPar_templateListaBledowString(unsigned byteCount, TVirtVarkLangTranslator* translator);
    ~TVVPar_templateListaBledowString() override;
};
