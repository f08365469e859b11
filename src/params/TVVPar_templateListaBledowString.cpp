/*
 * Joins the text parameter and the recorded-error list in one object and adds no behaviour of its
 * own.
 */
#include "TVVPar_templateListaBledowString.h"

TVVPar_templateListaBledowString::TVVPar_templateListaBledowString(unsigned byteCount,
                                                                   TVirtVarkLangTranslator* translator)
    : TVirtualVarkParamWithString(translator), TVVPar_templateListaBledow(byteCount) {}

TVVPar_templateListaBledowString::~TVVPar_templateListaBledowString() = default;
