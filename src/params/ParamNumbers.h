#pragma once

// Numbers of the controller parameters that more than one file looks up, each under the name the
// parameter is registered with. A number that only one file uses stays beside that file's code;
// the generations' parameter tables remain the place that says which parameters a model has.

// Identity of the firmware and the bootloader.
inline constexpr int Par_Sterownik_NumerSeryjny = 13;
inline constexpr int Par_InfoOFirmware_CzasKompilacjiFirmware_Rok = 35;
inline constexpr int Par_InfoOFirmware_MajorFirmwareVersion = 41;
inline constexpr int Par_InfoOFirmware_MinorFirmwareVersion = 42;
inline constexpr int Par_InfoOBootloader_ModelSterownika = 45;
inline constexpr int Par_InfoOBootloader_TypSterownika = 46;
inline constexpr int Par_InfoOBootloader_WersjaPlytki = 47;
inline constexpr int Par_InfoOBootloader_WykonanieIloscCylindrow = 48;
inline constexpr int Par_InfoOBootloader_CzasKompilacjiFirmware_Rok = 50;
inline constexpr int Par_InfoOBootloader_MajorFirmwareVersion = 56;
inline constexpr int Par_InfoOBootloader_MinorFirmwareVersion = 57;

// Settings.
inline constexpr int Par_Silnik_IloscCylindrow = 102;
inline constexpr int Par_Kalibracja_CisnienieRobocze = 106;
inline constexpr int Par_ZaworLPG_MinimalneCisnienie = 107;
inline constexpr int Par_Wtrysk_RodzajWtr = 112;
inline constexpr int Par_Sonda_LambdaRodzaj = 120;
/// The first of the four LED thresholds of the switch panel (150 to 153).
inline constexpr int Par_Centralka_ProgLED1 = 150;
inline constexpr int Par_CzujnikPoziomuGazu_Rodzaj = 160;
inline constexpr int Par_Silnik_SilnikTurbo = 173;
inline constexpr int Par_Kalibracja_SterownikSkalibrowany = 174;
inline constexpr int Par_Kalibracja_CisnienieWKolektorze = 194;
inline constexpr int Par_Wtrysk_RodzajSterowania = 223;

// Info area: counters and the service interval.
inline constexpr int Par_Sterownik_CzasPracyGaz = 601;
inline constexpr int Par_Sterownik_CzasPrzegladu = 604;
inline constexpr int Par_Sterownik_CzasPrzegladu_Wlaczony = 630;
inline constexpr int Par_Sterownik_BylBladObszaruInfo = 631;

// Generation-4 adaptation.
inline constexpr int Par_TabAdrMapyKorekcjiWtr = 705;
inline constexpr int Par_TabAdrMapyKorekcjiObr = 706;
inline constexpr int Par_Silnik_WskaznikObciazeniaSilnika = 719;
inline constexpr int Par_Sterownik_StanAdaptacji_Wlaczony = 720;
inline constexpr int Par_Sterownik_ProgWlaczeniaAdaptacji = 730;

// UVO II adaptation assistant and lambda emulation.
inline constexpr int Par_UVO2_AsystentAdaptacji_Wlaczony = 813;
inline constexpr int Par_UVO2_LEDAsystentaAdaptacji_Off = 815;
inline constexpr int Par_Sonda_EmulacjaLambdaWlaczona = 900;
inline constexpr int Par_Sonda_ProgEmulacjiSondyLambda = 901;

// Live values. The per-cylinder runs count on from their first number (cylinder 1 to 8).
inline constexpr int Par_Wtrysk_CzasWtrBenz1 = 1001;
inline constexpr int Par_Wtrysk_CzasWtrBenzOgolny = 1010;
inline constexpr int Par_Wtrysk_CzasWtrGazu1 = 1021;
inline constexpr int Par_Silnik_Obroty = 1030;
inline constexpr int Par_Sonda_Lambda2Napiecie = 1041;
inline constexpr int Par_CzujnikCisnienia_CisnienieWKolektorze = 1051;
inline constexpr int Par_Wtrysk_AktywnoscWtrGazowego1 = 1061;
inline constexpr int Par_CzujnikPoziomuGazu_SzybkiOdczyt = 1091;
inline constexpr int Par_Centralka_PrzedzialLEDPoziomuPaliwa = 1100;

// Maps and correction curves.
inline constexpr int Par_MapaKorekcjiOdObrotow = 1210;
inline constexpr int Par_MapaKorekcjiOdTemperatury = 1211;
inline constexpr int Par_MapaKorekcjiOdTemperatury_PunktyZaczepienia = 1215;
inline constexpr int Par_MapaKorekcjiOdCisnienia = 1216;
inline constexpr int Par_MapaKorekcjiOdCisnienia_PunktyZaczepienia = 1217;
inline constexpr int Par_Mapa_Benz3D = 1220;
inline constexpr int Par_Mapa_Gaz3D = 1221;
inline constexpr int Par_Mapa_BlokadyAutoAdaptacji = 1230;
inline constexpr int Par_Mapa_Adaptacja3dWlaczona = 1232;

// Car state, reducer and engine.
inline constexpr int Par_Stacyjka_Przekrecona = 1300;
inline constexpr int Par_Silnik_Pracuje = 1301;
inline constexpr int Par_ZaworLPG_Otwarty = 1310;
inline constexpr int Par_Reduktor_CisnienieOprozniania = 1320;
inline constexpr int Par_Reduktor_IntensywnoscOprozniania = 1330;
inline constexpr int Par_Silnik_ImpulsyZWalkaRozrzadu = 1333;
inline constexpr int Par_Sterownik_MaxNofStartsInAwaria = 1355;
inline constexpr int Par_Sterownik_NofStartsInAwaria = 1356;

// Error flags.
inline constexpr int Par_Bledy_BladWtryskiwacza = 1500;

// Bank flags of the gas injectors: injector i (1 to 8) is parameter 2010 + i; 1 means bank 1.
inline constexpr int Par_Wtrysk_WtryskiwaczeGazoweBank1 = 2011;
inline constexpr int Par_Wtrysk_WtryskiwaczeGazoweBank8 = 2018;

// OBD adapter.
inline constexpr int Par_AdapterOBD_TypUrzadzenia = 2100;

// Injector characteristics.
/// The first of the three characteristic sets generation 9 adds (characteristics 40 to 47).
inline constexpr int Par_Wtrysk_DostepneCharakterystykiWtr_40_47 = 2106;
/// The controller's highest injector-type index.
inline constexpr int Par_Wtrysk_MaxIndeksWtr = 2301;

// Gas injection time limit and valve option.
inline constexpr int Par_Sterownik_GasInjTimeLimit = 2200;
inline constexpr int Par_Sterownik_TempRedForGasInjTimeLimit = 2201;
inline constexpr int Par_Sterownik_RpmForGasInjTimeLimit = 2202;
inline constexpr int Par_ZaworLPG_WylZaworGdyBenzCicha = 2205;
