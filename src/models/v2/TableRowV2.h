#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

/// The classes that the generation-2 parameter table instantiates, one enumerator per class,
/// named exactly like the class.
enum class TParamClassV2 {
    TVVPar_template1ByteParam,
    TVVPar_template2ByteParam,
    TVVPar_template4ByteParam,
    TVVPar_template1ByteZnakParam,
    TVVPar_templateMultiByteParam,
    TVVPar_templateMultiByteWithOffsetParam,
    TVVPar_template1BitParam,
    TVVPar_templateMultiBitParam,
    TVVPar_template2ByteBCDParam,
    TVVPar_template1ByteCustomStringParam,
    TVVPar_templateMultiBitStringParam,
    TVVPar_template1BitParamWithRemoteSetValue,
    TVVPar_ObszarCzas,
    TVVPar_ObszarCzasDataZBlokadaZapisu,
    TVVParConv_SekNaHHMMSS,
    TVVPar_templateListaBledowString,
    TVVPar_template1BitStringParam,
    TVVPar_templateMultiPointOffsetMapa,
    TVVCmd_templateSimple,
    TVVPar_ModelSterownika,
    TVVPar_NwKorekcjaWtryskiwaczaGazowego,
    TVVPar_AktywnoscWtrGazowego,
    TVVPar_CzujnikPoziomuGazu_Rodzaj,
    TVVPar_template1ByteWithOffsetParam,
    TVVPar_templateMultiBitValueParam,
};

/// The class name as the program spells it (for messages and diagnostics).
const char* ParamClassNameV2(TParamClassV2 cls);

/// Constructor arguments other than the packet and the translator. Only the fields that the
/// row's class takes are set; the builder passes them in the order of the class's constructor.
struct TConstructionV2 {
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> resolution;
    std::optional<double> offset;      ///< value of raw 0 (offset classes)
    std::optional<unsigned> count;     ///< values and bytes of the multi-byte classes
    std::optional<double> lowWeight;   ///< two-byte decimal: weight of byte 0
    std::optional<double> highWeight;  ///< two-byte decimal: weight of byte 1
    std::optional<unsigned> bits;      ///< bit entries of the multi-bit classes
    std::optional<bool> inverted;      ///< one-bit classes
    std::optional<unsigned> byteCount; ///< error list (a constructor argument); time areas, corrections
    std::optional<int> linkedNumber;   ///< controller-model code: the board-version parameter it follows
    std::optional<unsigned> points;    ///< multi-point map: number of points
    std::optional<double> xResolution; ///< multi-point map
    std::optional<double> yResolution; ///< multi-point map
    std::optional<int> sourceCounter;  ///< seconds view: index into ParamCountersV2()
    std::optional<int> sourceIndex;    ///< seconds view: which value of the counter it shows
};

/// The request object that a row is handed as its packet. Request objects that share a command
/// byte are told apart by the constant byte that follows the command byte (`sub`).
struct TOwnRequestV2 {
    std::uint8_t command = 0;
    std::optional<std::uint8_t> sub;

    friend bool operator==(const TOwnRequestV2&, const TOwnRequestV2&) = default;
};

/// The two answers whose decoders store bytes into the table's objects.
enum class TAnswerV2 { Settings, Live };

/// How answer bytes reach the object.
enum class TStoreV2 {
    Bytes,    ///< `count` answer bytes from `answerByte` into own bytes `entry`, `entry` + 1, ...
    Bit,      ///< answer byte `answerByte` under `mask` into bit entry `entry`
    ZeroBits, ///< `count` bit entries from `entry` on, stored from a zero byte whenever `answerByte` is
};

/// One mapping of answer bytes into the object.
struct TReadFromV2 {
    TAnswerV2 answer = TAnswerV2::Settings;
    TStoreV2 store = TStoreV2::Bytes;
    int answerByte = 0;
    int count = 1;
    int entry = 0;
    std::uint8_t mask = 0;
};

/// One option entry: a language key translated through the language file, or a literal text
/// shown unchanged.
struct TOptionV2 {
    double value = 0.0;
    const char* text = "";
    bool isLiteral = false;
};

/// Set-up applied after registration, in this order: default value and write default,
/// availability, forced value, codes, options, initial value.
struct TSetupV2 {
    std::optional<double> defaultValue;
    bool writeDefault = false;
    bool madeUnavailable = false;
    std::optional<double> forcedValue;
    std::optional<double> setAfterRegistration;
    /// A received code missing from the code table leaves the value as it was and writes nothing
    /// back, whatever default the converter would otherwise fall back to.
    bool keepValueOnUnknownCode = false;
};

/// One numbered, registered object of the generation-2 table.
struct TParamRowV2 {
    int number = 0;
    const char* name = "";
    TParamClassV2 cls = TParamClassV2::TVVPar_template1ByteParam;
    TConstructionV2 construction;
    std::optional<TOwnRequestV2> ownRequest;   ///< none: never sent on its own
    std::vector<TReadFromV2> readFrom;         ///< empty: no answer of the model fills it
    std::vector<std::pair<int, double>> codes; ///< received code -> value, in the order added
    std::vector<TOptionV2> options;            ///< in the order added
    TSetupV2 setup;
};

/// One of the unnumbered four-byte working-time counters. The model creates each right before
/// the seconds view that shows it and never registers it.
struct TCounterRowV2 {
    const char* name = ""; ///< what it counts (not a registry name)
    TParamClassV2 cls = TParamClassV2::TVVPar_template4ByteParam;
    TConstructionV2 construction;
    std::optional<TOwnRequestV2> ownRequest;
    std::vector<TReadFromV2> readFrom;
    int shownBy = 0; ///< number of the seconds view
};

/// What a later generation adds to a parameter it inherits: codes of its code table and options
/// of its list, each in the order added. Nothing inherited is removed or changed.
struct TParamAdditionRow {
    int number = 0;
    std::vector<std::pair<int, double>> codes; ///< received code -> value
    std::vector<TOptionV2> options;
};
