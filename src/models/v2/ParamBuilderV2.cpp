/*
 * Turns the rows of the parameter table into parameter objects and enters them in the registry.
 * BuildParamTableV2 drives the work: for each row it makes sure the counter behind a time view
 * exists, has CreateParamV2 construct the object of the row's class, registers it, and then lets
 * ApplySetupV2 add defaults, codes, options and values. The counters are shared between views, and
 * the returned table holds the shared pointers to both counters and parameters. A row that lacks
 * an argument its class needs, or carries setup its object cannot take, ends the build with an
 * Exception naming the number. ApplyAdditionV2 uses the same code and option step on an object
 * that was built elsewhere.
 */
#include "ParamBuilderV2.h"

#include "Exception.h"
#include "ParamTableV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVVCmd_templateSimple.h"
#include "TVVParConv_SekNaHHMMSS.h"
#include "TVVPar_AktywnoscWtrGazowego.h"
#include "TVVPar_CzujnikPoziomuGazu_Rodzaj.h"
#include "TVVPar_ModelSterownika.h"
#include "TVVPar_NwKorekcjaWtryskiwaczaGazowego.h"
#include "TVVPar_ObszarCzas.h"
#include "TVVPar_ObszarCzasDataZBlokadaZapisu.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_template1BitParamWithRemoteSetValue.h"
#include "TVVPar_template1BitStringParam.h"
#include "TVVPar_template1ByteCustomStringParam.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVPar_template1ByteWithOffsetParam.h"
#include "TVVPar_template1ByteZnakParam.h"
#include "TVVPar_template2ByteBCDParam.h"
#include "TVVPar_template2ByteParam.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVPar_templateListaBledowString.h"
#include "TVVPar_templateMultiBitParam.h"
#include "TVVPar_templateMultiBitStringParam.h"
#include "TVVPar_templateMultiBitValueParam.h"
#include "TVVPar_templateMultiByteParam.h"
#include "TVVPar_templateMultiByteWithOffsetParam.h"
#include "TVVPar_templateMultiPointOffsetMapa.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkInternalParam.h"
#include "TVirtualVarkParamWithString.h"

#include <cstdint>
#include <string>

namespace {

using C = TParamClassV2;
using TPacket = std::shared_ptr<TVVTransmissionCombinedPacket>;

// Being marked noreturn lets a function that returns a value end in a call to this, as
// CreateParamV2 does after its switch.
[[noreturn]] void Fail(int number, C cls, const std::string& what) {
    throw Exception("Error! ParamBuilderV2: number " + std::to_string(number) + " (" + ParamClassNameV2(cls) +
                    "): " + what);
}

// Returns a copy of the argument, or throws with `what` in the message. A missing argument is thus
// told apart from a given 0, which passes as an ordinary value.
template <class T> T Need(const std::optional<T>& argument, int number, C cls, const char* what) {
    if (!argument) {
        Fail(number, cls, std::string("no ") + what);
    }
    return *argument;
}

// A null packet comes back only when the row names no request. A row that does name one either
// gets an object or ends in an exception, so a parameter is never built silently without the
// request its row asks for.
TPacket RequestOf(const std::optional<TOwnRequestV2>& request, const TParamBuildContextV2& context,
                  int number, C cls) {
    if (!request) {
        return nullptr;
    }
    if (!context.requestFor) {
        Fail(number, cls, "no request objects to hand out");
    }
    TPacket packet = context.requestFor(*request);
    if (!packet) {
        // The command is printed in decimal, so 0x2A reads as 42, and the sub-command is not part
        // of the message.
        Fail(number, cls, "the model has no request " + std::to_string(request->command));
    }
    return packet;
}

// Codes are 8-bit patterns: 200 is stored as the byte 0xC8, whatever the sign of the type.
std::int8_t CodeByte(int code) {
    // The mask keeps the low eight bits, so -1 becomes 0xFF, and codes that differ by 256 give the
    // same byte: 256 is stored like 0. Read back as a signed number, 200 is -56.
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(code & 0xFF));
}

} // namespace

// Only constructs: registering the object and applying the row's setup are the caller's next
// steps. `counters` is read for time views alone, and the entry such a row points to must be
// filled before the call.
std::shared_ptr<TVirtualVarkInternalParam>
CreateParamV2(const TParamRowV2& row, const TParamBuildContextV2& context,
              const std::vector<std::shared_ptr<TVVPar_template4ByteParam>>& counters) {
    const C cls = row.cls;
    const int n = row.number;
    const TConstructionV2& c = row.construction;
    // These are lambdas so that an argument is checked only when the chosen class asks for it; a
    // one-bit row without limits is no error. C++ leaves the order of evaluating call arguments
    // open, so if a row lacks several, any one of them may be the one reported.
    const auto min = [&] { return Need(c.min, n, cls, "min"); };
    const auto max = [&] { return Need(c.max, n, cls, "max"); };
    const auto resolution = [&] { return Need(c.resolution, n, cls, "resolution"); };
    const auto count = [&] { return Need(c.count, n, cls, "count"); };
    const auto bits = [&] { return Need(c.bits, n, cls, "bit count"); };
    const auto inverted = [&] { return Need(c.inverted, n, cls, "inverted flag"); };
    TVirtVarkLangTranslator* const translator = context.translator;
    const auto packet = [&] { return RequestOf(row.ownRequest, context, n, cls); };

    // There is no default label, so a compiler that warns about unhandled enumerators can point to
    // a class added without a case here.
    switch (cls) {
    case C::TVVPar_template1ByteParam:
        return std::make_shared<TVVPar_template1ByteParam>(packet(), min(), max(), resolution());
    case C::TVVPar_template2ByteParam:
        return std::make_shared<TVVPar_template2ByteParam>(packet(), min(), max(), resolution());
    case C::TVVPar_template1ByteWithOffsetParam:
        return std::make_shared<TVVPar_template1ByteWithOffsetParam>(packet(), min(), max(), resolution(),
                                                                     Need(c.offset, n, cls, "offset"));
    case C::TVVPar_templateMultiBitValueParam:
        return std::make_shared<TVVPar_templateMultiBitValueParam>(
            packet(), bits(), min(), max(), resolution(), Need(c.offset, n, cls, "offset"));
    case C::TVVPar_template4ByteParam:
        return std::make_shared<TVVPar_template4ByteParam>(packet(), min(), max(), resolution());
    case C::TVVPar_template1ByteZnakParam:
        return std::make_shared<TVVPar_template1ByteZnakParam>(packet(), min(), max(), resolution());
    case C::TVVPar_templateMultiByteParam:
        // This constructor takes the resolution before the limits, unlike the one-byte and
        // two-byte classes above.
        return std::make_shared<TVVPar_templateMultiByteParam>(packet(), count(), resolution(), min(), max());
    case C::TVVPar_templateMultiByteWithOffsetParam:
        // Here the offset follows the count and the limits come last, whereas the one-byte class
        // with an offset takes it at the end.
        return std::make_shared<TVVPar_templateMultiByteWithOffsetParam>(
            packet(), count(), Need(c.offset, n, cls, "offset"), resolution(), min(), max());
    case C::TVVPar_template1BitParam:
        return std::make_shared<TVVPar_template1BitParam>(packet(), inverted());
    case C::TVVPar_templateMultiBitParam:
        return std::make_shared<TVVPar_templateMultiBitParam>(packet(), bits());
    case C::TVVPar_template2ByteBCDParam:
        return std::make_shared<TVVPar_template2ByteBCDParam>(packet(), min(), max(),
                                                              Need(c.lowWeight, n, cls, "low weight"),
                                                              Need(c.highWeight, n, cls, "high weight"));
    case C::TVVPar_template1ByteCustomStringParam:
        return std::make_shared<TVVPar_template1ByteCustomStringParam>(packet(), translator);
    case C::TVVPar_templateMultiBitStringParam:
        return std::make_shared<TVVPar_templateMultiBitStringParam>(packet(), bits(), translator);
    case C::TVVPar_template1BitParamWithRemoteSetValue:
        return std::make_shared<TVVPar_template1BitParamWithRemoteSetValue>(packet(), inverted());
    case C::TVVPar_ObszarCzas:
        return std::make_shared<TVVPar_ObszarCzas>(packet());
    case C::TVVPar_ObszarCzasDataZBlokadaZapisu:
        return std::make_shared<TVVPar_ObszarCzasDataZBlokadaZapisu>(packet());
    // A time view is built on its counter instead of a request, so the row's own request is not
    // looked at in this case. The braces are needed because later case labels may not jump past
    // the initialised locals.
    case C::TVVParConv_SekNaHHMMSS: {
        const int source = Need(c.sourceCounter, n, cls, "source counter");
        const auto index = static_cast<std::size_t>(source);
        // The range tests come first so that the entry is read only when the index is valid: with
        // five counters, 4 is the last index accepted, and 5 fails before any access.
        if (source < 0 || index >= counters.size() || !counters[index]) {
            Fail(n, cls, "its counter does not exist");
        }
        // The view shares the counter object, so several rows with the same source counter show
        // one and the same value store.
        return std::make_shared<TVVParConv_SekNaHHMMSS>(counters[index],
                                                        Need(c.sourceIndex, n, cls, "source index"));
    }
    case C::TVVPar_templateListaBledowString:
        // Filled from answers only: the list has no request to be handed.
        if (row.ownRequest) {
            Fail(n, cls, "the error list is never written");
        }
        return std::make_shared<TVVPar_templateListaBledowString>(Need(c.byteCount, n, cls, "byte count"),
                                                                  translator);
    case C::TVVPar_template1BitStringParam:
        return std::make_shared<TVVPar_template1BitStringParam>(packet(), inverted(), translator);
    case C::TVVPar_templateMultiPointOffsetMapa:
        return std::make_shared<TVVPar_templateMultiPointOffsetMapa>(
            packet(), Need(c.points, n, cls, "point count"), Need(c.xResolution, n, cls, "x resolution"),
            Need(c.yResolution, n, cls, "y resolution"));
    case C::TVVCmd_templateSimple:
        return std::make_shared<TVVCmd_templateSimple>(packet());
    case C::TVVPar_ModelSterownika:
        return std::make_shared<TVVPar_ModelSterownika>(packet(), translator,
                                                        Need(c.linkedNumber, n, cls, "linked number"));
    case C::TVVPar_NwKorekcjaWtryskiwaczaGazowego:
        return std::make_shared<TVVPar_NwKorekcjaWtryskiwaczaGazowego>(packet());
    case C::TVVPar_AktywnoscWtrGazowego:
        return std::make_shared<TVVPar_AktywnoscWtrGazowego>(packet(), inverted());
    case C::TVVPar_CzujnikPoziomuGazu_Rodzaj:
        return std::make_shared<TVVPar_CzujnikPoziomuGazu_Rodzaj>(packet(), bits(), translator);
    }
    // Each case above returns or throws, so this is reached only when `cls` holds a value that no
    // case names.
    Fail(n, cls, "unknown class");
}

// Returns the concrete four-byte type, which is what the time views take as their source.
std::shared_ptr<TVVPar_template4ByteParam> CreateCounterV2(const TCounterRowV2& row,
                                                           const TParamBuildContextV2& context) {
    // Counters carry no number; the view that shows them names them in messages.
    const int n = row.shownBy;
    // The type built below is fixed, so a row that names another class is refused instead of being
    // built as something it does not say.
    if (row.cls != C::TVVPar_template4ByteParam) {
        Fail(n, row.cls, "a working-time counter must be a four-byte parameter");
    }
    const TConstructionV2& c = row.construction;
    return std::make_shared<TVVPar_template4ByteParam>(
        RequestOf(row.ownRequest, context, n, row.cls), Need(c.min, n, row.cls, "min"),
        Need(c.max, n, row.cls, "max"), Need(c.resolution, n, row.cls, "resolution"));
}

namespace {

// The class is named only in the message of a failure; an addition to an inherited object
// has no row that names it.
void AddCodesAndOptions(int n, std::optional<C> cls, const std::vector<std::pair<int, double>>& codes,
                        const std::vector<TOptionV2>& options, TVirtualVarkInternalParam& object) {
    // Both branches throw, so the code after a failed check does not run and the pointers used
    // below are not null there.
    const auto fail = [n, cls](const char* what) {
        if (cls) {
            Fail(n, *cls, what);
        }
        throw Exception("Error! ParamBuilderV2: number " + std::to_string(n) + " (inherited): " + what);
    };
    // A null result only means that the object has no table of that kind. It becomes an error when
    // the row really has codes, so plain parameters with empty lists pass through untouched.
    auto* byteCodes = dynamic_cast<TVVPar_template1ByteCustomParam*>(&object);
    auto* bitCodes = dynamic_cast<TVVPar_templateMultiBitParam*>(&object);
    for (const auto& [code, value] : codes) {
        if (byteCodes != nullptr) {
            byteCodes->AddCode(CodeByte(code), value);
        } else if (bitCodes != nullptr) {
            bitCodes->AddCode(CodeByte(code), value);
        } else {
            fail("codes need a code table");
        }
    }
    // The check for texts comes after the codes are in, so an object that fails here has already
    // received its codes.
    if (!options.empty()) {
        auto* texts = dynamic_cast<TVirtualVarkParamWithString*>(&object);
        if (texts == nullptr) {
            fail("options need a parameter with texts");
        }
        for (const TOptionV2& option : options) {
            if (option.isLiteral) {
                texts->AddLiteralOption(option.value, option.text);
            } else {
                texts->AddOption(option.value, option.text);
            }
        }
    }
}

} // namespace

// Expects an object already registered under the row's number. The order is: defaults of the code
// table, availability, forced value, codes and options, and last the initial value.
void ApplySetupV2(const TParamRowV2& row, TVirtualVarkInternalParam& object, TVirtVarkParamBucket& registry) {
    const int n = row.number;
    const TSetupV2& setup = row.setup;
    auto* byteCodes = dynamic_cast<TVVPar_template1ByteCustomParam*>(&object);
    auto* bitCodes = dynamic_cast<TVVPar_templateMultiBitParam*>(&object);

    // The row's `keepValueOnUnknownCode` counts only in this check; further down, keeping is
    // switched on for every code table whatever the row says.
    if ((setup.defaultValue || setup.writeDefault || setup.keepValueOnUnknownCode) && byteCodes == nullptr &&
        bitCodes == nullptr) {
        Fail(n, row.cls, "a default needs a code table");
    }
    // Every code table of the controller keeps a code it does not know and shows it as
    // unknown: the PC not knowing a code is no reason to overwrite the controller's setting
    // with a default, nor to show one. A rule that narrows a setting's choices on purpose
    // may switch the keeping off later.
    if (byteCodes != nullptr) {
        // The default is set only when the row gives one, while the write flag is always passed
        // on, so false is set explicitly too.
        if (setup.defaultValue) {
            byteCodes->SetDefaultValue(*setup.defaultValue);
        }
        byteCodes->SetWriteDefault(setup.writeDefault);
        byteCodes->SetKeepValueOnUnknownCode(true);
        byteCodes->SetShowUnknownCode(true);
    } else if (bitCodes != nullptr) {
        if (setup.defaultValue) {
            bitCodes->SetDefaultValue(*setup.defaultValue);
        }
        bitCodes->SetWriteDefault(setup.writeDefault);
        bitCodes->SetKeepValueOnUnknownCode(true);
        bitCodes->SetShowUnknownCode(true);
    }
    // Pointer and number are the same pair that BuildParamTableV2 has just registered.
    if (setup.madeUnavailable) {
        registry.DisableParam(&object, static_cast<std::uint32_t>(n));
    }
    // Tests whether a value is present, not what it is, so a bit can be forced to 0 as well as to
    // 1. Classes derived from the one-bit parameter pass the cast too.
    if (setup.forcedValue) {
        auto* bit = dynamic_cast<TVVPar_template1BitParam*>(&object);
        if (bit == nullptr) {
            Fail(n, row.cls, "only a one-bit parameter has a forced value");
        }
        bit->SetForcedValue(true, static_cast<std::int8_t>(*setup.forcedValue));
    }
    AddCodesAndOptions(n, row.cls, row.codes, row.options, object);
    // Stays last so that the codes and options are already in place when the value is set.
    if (setup.setAfterRegistration) {
        auto* scalar = dynamic_cast<TAVirtualVarkScalarParam*>(&object);
        if (scalar == nullptr) {
            Fail(n, row.cls, "only a value parameter takes an initial value");
        }
        scalar->SetValue(*setup.setAfterRegistration);
    }
}

// The parameters come back in table order. Each row is created, registered and set up completely
// before the next one begins.
TBuiltTableV2 BuildParamTableV2(TVirtVarkParamBucket& registry, const TParamBuildContextV2& context) {
    TBuiltTableV2 built;
    const std::vector<TCounterRowV2>& counterRows = ParamCountersV2();
    // Sized in advance so that index i belongs to row i of the counter table; an entry stays null
    // until a view first needs it.
    built.counters.resize(counterRows.size());
    for (const TParamRowV2& row : ParamTableV2()) {
        if (row.cls == C::TVVParConv_SekNaHHMMSS) {
            const int source = Need(row.construction.sourceCounter, row.number, row.cls, "source counter");
            // Checked here as well as in CreateParamV2, because the index is used on both lists
            // before that function runs.
            if (source < 0 || static_cast<std::size_t>(source) >= counterRows.size()) {
                Fail(row.number, row.cls, "its counter does not exist");
            }
            auto& counter = built.counters[static_cast<std::size_t>(source)];
            // If two rows name source 2, the first creates the counter and the second finds it, so
            // its request is also looked up only once.
            if (!counter) {
                counter = CreateCounterV2(counterRows[static_cast<std::size_t>(source)], context);
            }
        }
        std::shared_ptr<TVirtualVarkInternalParam> object = CreateParamV2(row, context, built.counters);
        // The registry gets a bare pointer; the shared pointer that goes into `built.params` keeps
        // the object alive, so the returned table must be held for as long as the registry uses
        // its entries.
        registry.RegisterParam(object.get(), static_cast<std::uint32_t>(row.number), row.name);
        ApplySetupV2(row, *object, registry);
        // Moving the shared pointer does not move the object, so the address given to the registry
        // stays valid. `object` is empty afterwards.
        built.params.push_back({row.number, std::move(object)});
    }
    // Counters are created only through their views, so a null entry here is a counter row that no
    // view names. After this loop the returned list has no null entries.
    for (std::size_t i = 0; i < built.counters.size(); ++i) {
        if (!built.counters[i]) {
            Fail(counterRows[i].shownBy, counterRows[i].cls, "no view shows this counter");
        }
    }
    return built;
}

// Adds to what the object already has and leaves defaults, availability and values alone. There is
// no class to pass, so a failure message says "inherited" in its place.
void ApplyAdditionV2(const TParamAdditionRow& row, TVirtualVarkInternalParam& object) {
    AddCodesAndOptions(row.number, std::nullopt, row.codes, row.options, object);
}
