// The run-time input store: its first-use creation, the accessor outside and
// inside a request, and workbooks that outlive their replacement.
#include "shell/runtime_store.hpp"

#include <gtest/gtest.h>

#include "shell/application.hpp"
#include "shell_test_support.hpp"

namespace brae::shell {
namespace {

// Checks which store get_runtime_inputs() hands out and what becomes of workbooks once they are
// replaced. While a CurrentApplication is alive the accessor returns that application's store,
// creating it at first use; without one it returns a new store on every call. The tests tell
// workbooks apart by the name of their single sheet, which this helper sets; its table has a
// column but no rows.
std::shared_ptr<const Workbook> workbook_with(const std::string& sheet) {
  Workbook workbook(sheet + ".xlsx");
  workbook.add(sheet, Table(sheet, {"A"}));
  return std::make_shared<const Workbook>(std::move(workbook));
}

std::unique_ptr<Application> test_app() {
  AppOptions options;
  options.app_folder = std::filesystem::path(BRAE_SOURCE_DIR) / "app";
  options.config = Config{};
  options.catalogues = reference::Catalogues{};
  return create_app(std::move(options));
}

TEST(RuntimeStore, OutsideARequestEachCallGivesANewEmptyStoreAttachedToNothing) {
  auto app = test_app();
  const auto first = get_runtime_inputs();
  const auto second = get_runtime_inputs();
  EXPECT_NE(first, second);
  // Filling one store must leave the other, and any store obtained later, empty; a hidden shared
  // store would show up here.
  first->replace({"a", "b"}, {workbook_with("x"), workbook_with("y")});
  EXPECT_FALSE(second->dataframes().bra0);
  EXPECT_TRUE(get_runtime_inputs()->uploads().bra0_path.empty());
  EXPECT_TRUE(get_loaded_BRA0()->empty());
  EXPECT_EQ(app->runtime_store, nullptr);
}

TEST(RuntimeStore, InsideARequestTheApplicationsStoreIsMadeOnceAndShared) {
  auto app = test_app();
  EXPECT_EQ(app->runtime_store, nullptr);
  {
    // Stands for a request in progress: its lifetime, which ends with this block, is what ties the
    // accessor to the application.
    CurrentApplication current(*app);
    const auto store = get_runtime_inputs();
    EXPECT_EQ(store, _ensure_runtime_store(*app));
    EXPECT_EQ(store, app->runtime_store);
    EXPECT_FALSE(setup_done(store->dataframes()));
    EXPECT_TRUE(get_loaded_BRA0()->empty());
    store->replace({"/u/BRA0_a.xlsx", "/u/LISTAS_b.xlsx"},
                   {workbook_with("bra0"), workbook_with("listas")});
    EXPECT_EQ(get_loaded_BRA0()->sheet_names(), std::vector<std::string>{"bra0"});
  }
  EXPECT_TRUE(get_loaded_BRA0()->empty()) << "the request is over";
  // The application still holds the filled store after the request; it is the accessor that no
  // longer reaches it.
  EXPECT_TRUE(setup_done(_ensure_runtime_store(*app)->dataframes()));
}

TEST(RuntimeStore, ARunKeepsThePairItTookWhileASetupReplacesIt) {
  RuntimeStore store;
  store.replace({"a", "b"}, {workbook_with("primero"), workbook_with("listas1")});
  // The copy shares ownership of both workbooks, so the replace() below swaps what the store
  // points to without freeing or changing what was taken.
  const StoredDataframes taken = store.dataframes();
  store.replace({"c", "d"}, {workbook_with("segundo"), workbook_with("listas2")});
  EXPECT_EQ(taken.bra0->sheet_names(), std::vector<std::string>{"primero"});
  EXPECT_EQ(taken.listas->sheet_names(), std::vector<std::string>{"listas1"});
  EXPECT_EQ(store.dataframes().bra0->sheet_names(), std::vector<std::string>{"segundo"});
  EXPECT_EQ(store.uploads().bra0_path, "c");
}

TEST(RuntimeStore, SetupIsDoneOnlyWithTwoNonEmptyWorkbooks) {
  // Not null, but without sheets: setup_done() has to look inside the workbook and not just at the
  // pointer.
  const auto empty = std::make_shared<const Workbook>();
  static const struct {
    const char* name;
    bool bra0, listas, bra0_empty, expected;
  } cases[] = {{"none", false, false, false, false},
               {"only BRA0", true, false, false, false},
               {"empty BRA0", true, true, true, false},
               {"both", true, true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoredDataframes dataframes;
    // A false flag leaves the pointer null. In the "empty BRA0" row listas is filled, so the
    // missing sheets of bra0 alone decide the result.
    if (c.bra0) dataframes.bra0 = c.bra0_empty ? empty : workbook_with("b");
    if (c.listas) dataframes.listas = workbook_with("l");
    EXPECT_EQ(setup_done(dataframes), c.expected);
  }
}

}  // namespace
}  // namespace brae::shell
