/*
 * Declares one string constant per window class name. Each is the text a Window is constructed
 * with and the key other code hands to the registry, as sql/consulta.cpp does with kDisenoVista,
 * kConsulta, kGraficas and kReporte. ScriptedUi::showModal compares a queued onModal name with
 * className() exactly, so test scripts must spell these strings character for character.
 */
#pragma once
// The class name of every window. Windows reach one another through the registry by these names,
// so a caller never includes the window it shows; a controller names itself with its constant.

namespace shell::win {

// The names do not follow one pattern: this one and kMuestraCaja do not start with "TForma", so
// none can be rebuilt from a prefix and the constant's name.
inline constexpr const char* kDialogoImprimir = "TDialogoImprimir";
// inline constexpr gives each constant a single definition shared by every file that includes this
// header, so all of them see the same pointer.
inline constexpr const char* kAcerca = "TFormaAcerca";
inline constexpr const char* kAdministrador = "TFormaAdministrador";
inline constexpr const char* kAdvertencia = "TFormaAdvertencia";
inline constexpr const char* kAsesor = "TFormaAsesor";
inline constexpr const char* kAyudaLinea = "TFormaAyudaLinea";
inline constexpr const char* kBarras = "TFormaBarras";
inline constexpr const char* kBusqueda = "TFormaBusqueda";
inline constexpr const char* kBusquedaNoIndexada = "TFormaBusquedaNoIndexada";
inline constexpr const char* kCampos = "TFormaCampos";
inline constexpr const char* kCatalogo = "TFormaCatalogo";
inline constexpr const char* kCerrar = "TFormaCerrar";
// These are const char* pointers: compare them through std::string, as the className() comparisons
// do, because == between two raw pointers compares addresses, not text.
inline constexpr const char* kClientes = "TFormaClientes";
inline constexpr const char* kCompras = "TFormaCompras";
inline constexpr const char* kComprime = "TFormaComprime";
inline constexpr const char* kConClientes = "TFormaConClientes";
inline constexpr const char* kConCxC = "TFormaConCxC";
inline constexpr const char* kConMovimiento = "TFormaConMovimiento";
inline constexpr const char* kConProduct = "TFormaConProduct";
inline constexpr const char* kConProvee = "TFormaConProvee";
inline constexpr const char* kConVendedores = "TFormaConVendedores";
inline constexpr const char* kConceptos = "TFormaConceptos";
inline constexpr const char* kConfiguracionGeneral = "TFormaConfiguracionGeneral";
inline constexpr const char* kConsulta = "TFormaConsulta";
inline constexpr const char* kConsultaCobranza = "TFormaConsultaCobranza";
inline constexpr const char* kConsultaCuePagar = "TFormaConsultaCuePagar";
inline constexpr const char* kContactos = "TFormaContactos";
inline constexpr const char* kContactosProveedor = "TFormaContactosProveedor";
inline constexpr const char* kCosteo = "TFormaCosteo";
inline constexpr const char* kCuCobra = "TFormaCuCobra";
inline constexpr const char* kCxCDetalle = "TFormaCxCDetalle";
inline constexpr const char* kCxPDetalle = "TFormaCxPDetalle";
inline constexpr const char* kCxPagar = "TFormaCxPagar";
inline constexpr const char* kDato = "TFormaDato";
inline constexpr const char* kDatosFiscales = "TFormaDatosFiscales"; // fiscal data of customers and products
inline constexpr const char* kDescribe = "TFormaDescribe";
inline constexpr const char* kDesglosaTotal = "TFormaDesglosaTotal";
// TFormaDisenoVista in sql/consulta.cpp passes this name to Window, with the caption "Vista de
// Diseño".
inline constexpr const char* kDisenoVista = "TFormaDisenoVista";
inline constexpr const char* kDivisa = "TFormaDivisa";
inline constexpr const char* kDivisaDiaria = "TFormaDivisaDiaria";
inline constexpr const char* kEdicion = "TFormaEdicion";
inline constexpr const char* kEleccion = "TFormaEleccion"; // a fixed list to pick from (catalogue F2)
inline constexpr const char* kElipse = "TFormaElipse";
inline constexpr const char* kEmpresas = "TFormaEmpresas";
inline constexpr const char* kFactura = "TFormaFactura";
inline constexpr const char* kFiltros = "TFormaFiltros";
inline constexpr const char* kFormatos = "TFormaFormatos";
// TFormaGraficas and TFormaConsulta both have the caption "Consultas", so only their class names
// tell the two apart in the registry and in ScriptedUi's records.
inline constexpr const char* kGraficas = "TFormaGraficas";
inline constexpr const char* kImagen = "TFormaImagen"; // the picture viewer of a product
inline constexpr const char* kImportaArchivo = "TFormaImportaArchivo";
inline constexpr const char* kInventario = "TFormaInventario";
inline constexpr const char* kMail = "TFormaMail";
inline constexpr const char* kMovimientosInventario = "TFormaMovimientosInventario";
inline constexpr const char* kNota = "TFormaNota";
inline constexpr const char* kNumeroSerie = "TFormaNumeroSerie";
inline constexpr const char* kObservaciones = "TFormaObservaciones";
inline constexpr const char* kOrdenarPor = "TFormaOrdenarPor";
inline constexpr const char* kPeriodo = "TFormaPeriodo";
inline constexpr const char* kPreciosInventario = "TFormaPreciosInventario";
inline constexpr const char* kPrincipal = "TFormaPrincipal";
inline constexpr const char* kProgreso = "TFormaProgreso";
inline constexpr const char* kProveedo = "TFormaProveedo";
inline constexpr const char* kReindexa = "TFormaReindexa";
inline constexpr const char* kReindexaTodo = "TFormaReindexaTodo";
// TFormaGraficas::BotonReporteClick fetches this window with registry().get and shows it without
// blocking.
inline constexpr const char* kReporte = "TFormaReporte";
inline constexpr const char* kRespaldo = "TFormaRespaldo";
inline constexpr const char* kSQL = "TFormaSQL";
inline constexpr const char* kSistema = "TFormaSistema";
inline constexpr const char* kTipos = "TFormaTipos";
inline constexpr const char* kTotales = "TFormaTotales";
inline constexpr const char* kVendedor = "TFormaVendedor";
inline constexpr const char* kVerificaRegistros = "TFormaVerificaRegistros";
// The lower-case "c" after "TForma" is part of the name; an exact comparison with "TFormaComovinv"
// would not match.
inline constexpr const char* kComovinv = "TFormacomovinv";
inline constexpr const char* kMuestraCaja = "TMuestraCaja";

} // namespace shell::win
