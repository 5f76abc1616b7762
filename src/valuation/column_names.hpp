// Names of the inventory's sheets, columns and marker values that the valuation
// rules read and write, spelt exactly as the workbooks carry them.
#pragma once

namespace brae::valuation {

// Sheets.
inline constexpr const char* kHojaBasicaSE = "formato2_basicaSE";
inline constexpr const char* kHojaBasicaLineas = "formato3_basicaLineas";
inline constexpr const char* kHojaTransformadores = "formato4_UC_transformadores";
inline constexpr const char* kHojaCompensaciones = "formato5_UC_compensaciones";
// The one sheet whose columns are also compared with the further columns of the Listas transformer
// list.
inline constexpr const char* kHojaUCSE = "formato6_UC_SE";
inline constexpr const char* kHojaLineas = "formato7_UC_lineas";
inline constexpr const char* kHojaEqLinea = "formato8_UC_eq_linea";
inline constexpr const char* kHojaEquiposSE = "formato9_UC_equipos_SE";
inline constexpr const char* kHojaCC = "formato10_CC";
inline constexpr const char* kHojaTrafosN1 = "formato11_trafos_N1";
inline constexpr const char* kHojaRedesN1 = "formato12_redes_N1";

// Inventory types.
inline constexpr const char* kINVA = "INVA";
inline constexpr const char* kINVTR = "INVTR";
inline constexpr const char* kBRAFO = "BRAFO";
// Not one of the three types that has_rows_to_value accepts, so a sheet with rows of this type
// alone is not checked for clashing columns.
inline constexpr const char* kCRIFO = "CRIFO";

// Columns of the inventory and the BRA0.
inline constexpr const char* kTipoInventario = "Tipo Inventario";
inline constexpr const char* kIUAAjustado = "IUA ajustado";
inline constexpr const char* kIUA = "IUA";
// The second character of this code decides "NT_UC": 5 or 6 gives 4, "C" gives 0.
inline constexpr const char* kUnidadConstructiva = "Unidad Constructiva";
inline constexpr const char* kAnoEntrada = "Año entrada operación";
inline constexpr const char* kAnoSalida = "Año salida operación";
inline constexpr const char* kTipoInversion = "Tipo inversión";
inline constexpr const char* kActivoReconocido = "ActivoReconocido";
// Separate from "ActivoReconocido", which feeds only the factor shown. A common module needs 1
// here to receive its bays in operation.
inline constexpr const char* kActivoReconocidoVerificador = "ActivoReconocidoVerificador";
// Enters the line factor as one minus this value: 0.2 leaves 0.8 of the base.
inline constexpr const char* kRPP = "RPP";
inline constexpr const char* kFraccionCosto = "Fracción costo";
inline constexpr const char* kPorcentajeUso = "Porcentaje uso";
inline constexpr const char* kCantidad = "Cantidad";
// Divided by factor_conductores on conductor rows only: 6 with a divisor of 3 doubles the factor.
inline constexpr const char* kNumeroConductores = "Numero de conductores";
inline constexpr const char* kCR = "CR";
inline constexpr const char* kRPPINVTR = "RPP INVTR";
inline constexpr const char* kCantidadINVTR = "Cantidad INVTR";
inline constexpr const char* kCantidadBRAFO = "Cantidad BRAFO";
inline constexpr const char* kLongitud = "Longitud";

// Catalogue columns.
inline constexpr const char* kValorInstalado = "ValorInstalado";
inline constexpr const char* kCostoInstalacion = "CostoInstalacion";
inline constexpr const char* kCategoria = "Categoria";
inline constexpr const char* kAreaReconocida = "AreaReconocida";
// Only 1 selects the factor with conductors; an empty cell, from a unit not in the catalogue,
// counts as no conductor.
inline constexpr const char* kEsConductor = "EsConductor";
inline constexpr const char* kFactor44 = "Factor44";

// Columns the valuation adds.
inline constexpr const char* kAnoEntradaBRAFO = "Año entrada operación BRAFO";
inline constexpr const char* kCruceBRA0 = "_cruce_BRA0";
inline constexpr const char* kCruceBRAE = "_cruce_BRAE";
inline constexpr const char* kFactorValorReconocido = "FactorValorReconocido";
// Can mix numbers and text, since an unrecognised second character is kept as it is. Together with
// "IUS" it matches common modules to their bays in operation.
inline constexpr const char* kNT_UC = "NT_UC";
// Not interchangeable with "NT_UC": common module units are counted by this one.
inline constexpr const char* kNT = "NT";
inline constexpr const char* kARcal = "ARcal";
inline constexpr const char* kCRAcal = "CRAcal";
inline constexpr const char* kVUcal = "VUcal";
// For common modules this is the base value times a count of bays, or times 0 or 1 for underground
// interior ones, so the counts must be final before it is written.
inline constexpr const char* kValorReconocido = "ValorReconocido";

// Marker values of the cross-reference.
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kRevisar = "Revisar";
inline constexpr const char* kNoAplica = "No aplica";

}  // namespace brae::valuation
