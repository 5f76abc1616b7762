// The run's report: its JSON (shape, escaping of names the user gave, numbers
// that read back), its closing text, the console lines a run keeps while they
// go on to the console, and the last report kept per browser session.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <regex>
#include <sstream>

#include "shell/console_tee.hpp"
#include "shell/report_store.hpp"
#include "shell/run_report.hpp"

namespace brae::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

RunReport module1_report() {
  RunReport report;
  report.module = 1;
  report.file = "OR_\"año\"\\x\n\xff.xlsx";
  report.time = "2027-01-04T13:05:07+01:00";
  report.version = "1.2.3";
  set_lines(report, {"Inicia ejecución de módulo 1 -->", "Advertencia: 3 valores", "fin"});
  report.sheet_totals = {
      {"formato5_UC_compensaciones", 3, 0.1, 1e300, std::numeric_limits<double>::infinity()}};
  return report;
}

TEST(RunReportJson, Module1HasItsShapeWithTextsEscapedAndNonFiniteNumbersAsNull) {
  EXPECT_EQ(report_json(module1_report()),
            "{\"modulo\":1,\"archivo\":\"OR_\\\"año\\\"\\\\x\\u000a\xEF\xBF\xBD.xlsx\","
            "\"hora\":\"2027-01-04T13:05:07+01:00\",\"version\":\"1.2.3\","
            "\"lineas\":[\"Inicia ejecución de módulo 1 -->\",\"Advertencia: 3 valores\",\"fin\"],"
            "\"advertencias\":[\"Advertencia: 3 valores\"],"
            "\"totales\":{\"formato5_UC_compensaciones\":{\"filas\":3,\"INVA\":0.1,"
            "\"INVTR\":1e+300,\"BRAFO\":null}}}");
}

TEST(RunReportJson, Module2HasTotalsByLevelAndTheReconciliation) {
  RunReport report;
  report.module = 2;
  report.file = "x.xlsx";
  report.level_totals = {{"INVA", 1, 2, 3, 4.5}};
  report.reconciliation = {{"INVA", 20, 10.5, {{"año de entrada vacío", 9.5, 2}}}};
  EXPECT_THAT(report_json(report),
              HasSubstr("\"totales\":{\"INVA\":{\"N1\":1,\"N2\":2,\"N3\":3,\"N4\":4.5}},"
                        "\"conciliacion\":{\"INVA\":{\"valorado\":20,\"resumido\":10.5,"
                        "\"fuera\":[{\"motivo\":\"año de entrada vacío\",\"valor\":9.5,"
                        "\"filas\":2}]}}}"));
}

TEST(RunReportJson, NumbersReadBackAsTheSameDouble) {
  for (const double value : {0.1, 1.0 / 3, 216177891861.35, -2.5e-310, 5e-324,
                             1.7976931348623157e308, -0.0, 123456789012345678.0}) {
    RunReport report;
    report.sheet_totals = {{"h", 1, value, 0, 0}};
    const std::string json = report_json(report);
    const std::size_t at = json.find("\"INVA\":") + 7;
    EXPECT_EQ(std::strtod(json.c_str() + at, nullptr), value) << json;
  }
}

TEST(RunReportText, ClosesACommandWithTheFileItsSheetsTotalsAndTime) {
  RunReport report = module1_report();
  report.sheet_totals[0].INVA = -1234567.891;
  report.sheet_totals[0].INVTR = 0.004;
  report.output_file = "salida.xlsx";
  report.output_sheets = {{"formato2_basicaSE", 1}, {"formato5_UC_compensaciones", 3}};
  report.seconds = 2.5;
  EXPECT_EQ(report_text(report),
            "Archivo escrito: salida.xlsx\n"
            "  formato2_basicaSE: 1 fila\n"
            "  formato5_UC_compensaciones: 3 filas\n"
            "Totales de \"ValorReconocido\" por hoja valorada:\n"
            "  formato5_UC_compensaciones (3 filas): INVA -1.234.567,89; INVTR 0,00; "
            "BRAFO infinito\n"
            "Total de advertencias: 1\n"
            "Tiempo: 2,50 s\n");
}

TEST(RunReportText, AModule2AmountBelowOneKeepsItsSign) {
  RunReport report;
  report.module = 2;
  report.output_file = "resumen.xlsx";
  report.level_totals = {{"INVA", 1000, 0, 0, 0}};
  report.reconciliation = {{"INVA", 1000, 1000.4, {{"reparto (redondeo)", -0.4, 2}}}};
  report.seconds = 0.04;
  EXPECT_EQ(report_text(report),
            "Archivo escrito: resumen.xlsx\n"
            "Totales del resumen por tipo y nivel:\n"
            "  INVA: N1 1.000,00; N2 0,00; N3 0,00; N4 0,00\n"
            "Conciliación con el archivo valorado:\n"
            "  INVA: valorado 1.000,00; resumido 1.000,40\n"
            "    fuera del resumen, reparto (redondeo): -0,40 (2 filas)\n"
            "Total de advertencias: 0\n"
            "Tiempo: 0,04 s\n");
}

TEST(RunReportTime, IsIsoLocalTimeWithItsOffset) {
  const std::string time = iso_local_time(std::chrono::system_clock::now());
  EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << time;
}

TEST(ConsoleTee, WritesThroughAndKeepsTheLinesHoweverTheyArriveInPieces) {
  std::ostringstream console;
  ConsoleTee tee(console);
  tee << "Inicia"
      << " ejecución" << std::endl;
  tee << "Advertencia: a\r\nHoja";
  tee.write(" 2\nsin fin", 10);
  tee << std::flush;
  EXPECT_EQ(console.str(), "Inicia ejecución\nAdvertencia: a\r\nHoja 2\nsin fin");
  EXPECT_THAT(tee.take_lines(),
              ElementsAre("Inicia ejecución", "Advertencia: a", "Hoja 2", "sin fin"));
}

TEST(ConsoleTee, KeepsABoundedNumberOfLinesAndSaysHowManyWereLeft) {
  std::ostringstream console;
  ConsoleTee tee(console);
  const std::size_t extra = 3;
  for (std::size_t i = 0; i < ConsoleTee::kMaxKeptLines + extra; ++i)
    tee << "línea\n";
  tee << std::string(ConsoleTee::kMaxLineBytes + 10, 'x') << "\n";
  const std::vector<std::string> lines = tee.take_lines();
  ASSERT_EQ(lines.size(), ConsoleTee::kMaxKeptLines + 1);
  EXPECT_EQ(lines.back(), "(4 líneas más, que solo están en la consola del programa)");
  EXPECT_EQ(console.str().size(),
            (ConsoleTee::kMaxKeptLines + extra) * std::string("línea\n").size() +
                ConsoleTee::kMaxLineBytes + 11);
}

Session session_with(std::string secret) {
  Session session;
  session.csrf_secret = std::move(secret);
  return session;
}

TEST(ReportStore, KeepsTheLastReportOfEachRecentSession) {
  ReportStore store;
  RunReport first;
  first.file = "primero.xlsx";
  store.keep(session_with("a"), first);
  RunReport second;
  second.file = "segundo.xlsx";
  store.keep(session_with("a"), second);
  ASSERT_TRUE(store.last(session_with("a")));
  EXPECT_EQ(store.last(session_with("a"))->file, "segundo.xlsx");
  EXPECT_FALSE(store.last(session_with("b")));
  store.keep(Session{}, first);
  EXPECT_FALSE(store.last(Session{})) << "a browser without a secret has no report";

  // Beyond the bound, the session least recently given a report is forgotten.
  for (std::size_t i = 1; i < ReportStore::kMaxSessions; ++i)
    store.keep(session_with("s" + std::to_string(i)), first);
  store.keep(session_with("a"), second);
  store.keep(session_with("nueva"), first);
  EXPECT_TRUE(store.last(session_with("a")));
  EXPECT_FALSE(store.last(session_with("s1")));
  EXPECT_TRUE(store.last(session_with("s2")));
}

}  // namespace
}  // namespace brae::shell
