// The names of the workbooks' sheets and columns, and the values and numbers
// the rules read in them, spelt exactly as the files carry them (accents, case
// and spaces count). One vocabulary for the whole program: the valuation, the
// summary, the sample operator and the checks of the files all use it.
#pragma once

#include <cstdint>

namespace brae::reference::names {

// Sheets of an inventory workbook, in their order; the base inventory (BRA0)
// names its sheets alike.
inline constexpr const char* kHojaProyectos = "formato1_proyectosInversion";
inline constexpr const char* kHojaBasicaSE = "formato2_basicaSE";
inline constexpr const char* kHojaBasicaLineas = "formato3_basicaLineas";
inline constexpr const char* kHojaTransformadores = "formato4_UC_transformadores";
inline constexpr const char* kHojaCompensaciones = "formato5_UC_compensaciones";
inline constexpr const char* kHojaUCSE = "formato6_UC_SE";
inline constexpr const char* kHojaLineas = "formato7_UC_lineas";
inline constexpr const char* kHojaEqLinea = "formato8_UC_eq_linea";
inline constexpr const char* kHojaEquiposSE = "formato9_UC_equipos_SE";
inline constexpr const char* kHojaCC = "formato10_CC";
inline constexpr const char* kHojaTrafosN1 = "formato11_trafos_N1";
inline constexpr const char* kHojaRedesN1 = "formato12_redes_N1";

// Sheets of the Listas workbook.
inline constexpr const char* kListasTransformers = "f4_UC_trafos";
inline constexpr const char* kListasControlHouses = "CasasControl";
inline constexpr const char* kListasBaysInOperation = "Bh y Ce en operacion";

// Inventory types ("Tipo Inventario").
inline constexpr const char* kINVA = "INVA";
inline constexpr const char* kINVTR = "INVTR";
inline constexpr const char* kBRAFO = "BRAFO";
inline constexpr const char* kCRIFO = "CRIFO";

// Columns of the inventory, the BRA0 and the Listas sheets.
inline constexpr const char* kTipoInventario = "Tipo Inventario";
inline constexpr const char* kIUAAjustado = "IUA ajustado";
inline constexpr const char* kIUA = "IUA";
inline constexpr const char* kIUS = "IUS";
inline constexpr const char* kIUL = "IUL";
inline constexpr const char* kUnidadConstructiva = "Unidad Constructiva";
inline constexpr const char* kSTRConstruccion = "STR construcción";
inline constexpr const char* kAnoEntrada = "Año entrada operación";
inline constexpr const char* kAnoSalida = "Año salida operación";
inline constexpr const char* kTipoInversion = "Tipo inversión";
inline constexpr const char* kActivoReconocido = "ActivoReconocido";
inline constexpr const char* kActivoReconocidoVerificador = "ActivoReconocidoVerificador";
inline constexpr const char* kRPP = "RPP";
inline constexpr const char* kFraccionCosto = "Fracción costo";
inline constexpr const char* kPorcentajeUso = "Porcentaje uso";
inline constexpr const char* kCapacidad = "Capacidad";
inline constexpr const char* kCodigoTransformador = "Código transformador";
inline constexpr const char* kRelacionTransformacion = "Relación Transformación";
inline constexpr const char* kPotenciaBaja1 = "Potencia baja 1";
inline constexpr const char* kPotenciaBaja2 = "Potencia baja 2";
inline constexpr const char* kNivelAlta = "Nivel alta";
inline constexpr const char* kNivelBaja1 = "Nivel baja 1";
inline constexpr const char* kNivelBaja2 = "Nivel baja 2";
inline constexpr const char* kFactorSecundario = "FactorSecundario";
inline constexpr const char* kFactorTerciario = "FactorTerciario";
inline constexpr const char* kUIATransformador = "UIA Transformador";
inline constexpr const char* kCantidad = "Cantidad";
inline constexpr const char* kNumeroConductores = "Numero de conductores";
inline constexpr const char* kCR = "CR";
inline constexpr const char* kRPPINVTR = "RPP INVTR";
inline constexpr const char* kCantidadINVTR = "Cantidad INVTR";
inline constexpr const char* kCantidadBRAFO = "Cantidad BRAFO";
inline constexpr const char* kLongitud = "Longitud";
inline constexpr const char* kTensionOperacion = "Tensión de operación";
inline constexpr const char* kNivel = "Nivel";
inline constexpr const char* kNumBahias = "Num_Bahias";  // also of "Bh y Ce en operacion"

// Columns of the UC catalogues.
inline constexpr const char* kValorInstalado = "ValorInstalado";
inline constexpr const char* kCostoInstalacion = "CostoInstalacion";
inline constexpr const char* kValorUnitMVA = "ValorUnitMVA";
inline constexpr const char* kCategoria = "Categoria";
inline constexpr const char* kDescripcionUC = "DescripcionUC";
inline constexpr const char* kTipoUC = "TipoUC";
inline constexpr const char* kConfiguracion = "Configuracion";
inline constexpr const char* kAreaReconocida = "AreaReconocida";
inline constexpr const char* kTipoBahiaCelda = "TipoBahiaCelda";
inline constexpr const char* kTipoBahiaCeldaMC = "TipoBahiaCeldaMC";
inline constexpr const char* kTipoLinea = "TipoLinea";
inline constexpr const char* kEsConductor = "EsConductor";

// Columns the valuation adds (the BRA0's line sheet carries "Factor44" too).
inline constexpr const char* kFactor44 = "Factor44";
inline constexpr const char* kAnoEntradaBRAFO = "Año entrada operación BRAFO";
inline constexpr const char* kCruceBRA0 = "_cruce_BRA0";
inline constexpr const char* kCruceBRAE = "_cruce_BRAE";
inline constexpr const char* kFactorValorReconocido = "FactorValorReconocido";
inline constexpr const char* kNT_UC = "NT_UC";
inline constexpr const char* kNT = "NT";
inline constexpr const char* kTipoNivel = "TipoNivel";
inline constexpr const char* kFactorSecundarioVerif = "FactorSecundarioVerif";
inline constexpr const char* kFactorTerciarioVerif = "FactorTerciarioVerif";
inline constexpr const char* kNTLinea = "NT_linea";
inline constexpr const char* kNumCeldas = "Num_Celdas";
inline constexpr const char* kTieneAG = "tiene_AG";
inline constexpr const char* kNumBahiasMC = "Num_Bahias_MC";
inline constexpr const char* kNumBahiasReducidas = "Num_Bahias_Reducidas";
inline constexpr const char* kNumCeldasMC = "Num_Celdas_MC";
inline constexpr const char* kARcal = "ARcal";
inline constexpr const char* kCRAcal = "CRAcal";
inline constexpr const char* kVUcal = "VUcal";
inline constexpr const char* kValorReconocido = "ValorReconocido";

// Marker values of the BRAFO cross-reference.
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kRevisar = "Revisar";
inline constexpr const char* kNoAplica = "No aplica";

// Values the rules test.
//! "STR construcción" of units built under "*S*" (chapter-15 catalogue, indoor
//! common modules).
inline constexpr const char* kSTR_S = "*S*";
//! "Tipo inversión".
inline constexpr const char* kInversionI = "I";
inline constexpr const char* kInversionII = "II";
inline constexpr const char* kInversionIII = "III";
inline constexpr const char* kInversionIV = "IV";
//! "TipoUC" of the substation units treated apart.
inline constexpr const char* kCeldaTrafo = "Celda_Trafo";
inline constexpr const char* kBahiaTrafo = "Bahia_Trafo";
inline constexpr const char* kBahiaTrafoSTN = "Bahia_Trafo_STN";
inline constexpr const char* kCasaControl = "CasaControl";
inline constexpr const char* kModuloComun = "Modulo_Comun";
inline constexpr const char* kMCReducida = "MC_reducida";
inline constexpr const char* kMCInterior = "MC_interior";
//! "TipoBahiaCelda" and "TipoBahiaCeldaMC".
inline constexpr const char* kBahia = "Bahia";
inline constexpr const char* kCelda = "Celda";
inline constexpr const char* kBahiaMC = "BahiaMC";
inline constexpr const char* kBahiaReducida = "BahiaReducida";
inline constexpr const char* kCeldaMC = "CeldaMC";
//! "TipoLinea" of underground line units.
inline constexpr const char* kSubterranea = "Subterranea";
//! "TipoNivel" of transformers fed from level 5 or 6, and of three windings.
inline constexpr const char* kSTN = "STN";
inline constexpr const char* kTridevanado = "Tridevanado";
//! The master station's control house, valued by a recognised area.
inline constexpr const char* kN0P13 = "N0P13";
//! The line unit that takes the level of its line.
inline constexpr const char* kN4L93 = "N4L93";

// Numbers written in the workbooks.
//! "Fracción costo" and "Porcentaje uso" are written in percent.
inline constexpr std::int64_t kPercent = 100;
//! "NT" of a three-winding transformer, and of a substation bay or cell
//! attached to one: the summary splits it between the low-voltage levels.
inline constexpr std::int64_t kThreeWindingLevel = 10;
//! "Categoria" of control centres ("Centro de control").
inline constexpr std::int64_t kControlCentreCategory = 10;

}  // namespace brae::reference::names
