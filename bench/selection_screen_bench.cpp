// Drawing the selection window and moving through a group of a million
// articles on the in-memory screen. Each step should cost the same whatever
// the group's length. Changing pages among many groups should cost little
// more than with a few.
//   selection_screen_bench [--articles=N] [--groups=N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "selector/group_table.h"
#include "selector/selection_window.h"
#include "selector/selector_app.h"
#include "tui/scripted_terminal.h"

namespace {

int g_articles = 1000000;
int g_groups = 300;

struct Screen {
  vornik::GroupTable groups;
  tui::ScriptedTerminal terminal{80, 25};
  std::unique_ptr<vornik::SelectorApp> app;
  vornik::SelectionWindow* window = nullptr;

  Screen() {
    vornik::NewsGroup& group =
        groups.Insert(vornik::NewsGroup{common::ShortString("fido.bench"), vornik::ArticleTable()});
    char subject[64];
    for (int i = 0; i < g_articles; ++i) {
      std::snprintf(subject, sizeof subject, "Subject of article %07d, long enough to pass", i);
      group.Articles.Insert(vornik::ArticleEntry(i, " ", ' ', "12K", "author", subject));
    }
    app = std::make_unique<vornik::SelectorApp>(terminal);
    window = app->Add(vornik::BuildSelectionWindow(groups, 80, 25));
    group.Articles.At(0);  // builds the key order once, as the first draw would
  }
  void Key(std::uint16_t code) {
    tui::Event e = tui::Event::Key(code);
    window->HandleEvent(e);
  }
};

// Many groups of a few articles each, one page per group.
struct Pages {
  vornik::GroupTable groups;
  tui::ScriptedTerminal terminal{80, 25};
  std::unique_ptr<vornik::SelectorApp> app;
  vornik::SelectionWindow* window = nullptr;

  Pages() {
    char name[32];
    for (int g = 0; g < g_groups; ++g) {
      std::snprintf(name, sizeof name, "fido.group%05d", g);
      vornik::NewsGroup& group =
          groups.Insert(vornik::NewsGroup{common::ShortString(name), vornik::ArticleTable()});
      for (int i = 0; i < 20; ++i)
        group.Articles.Insert(
            vornik::ArticleEntry(i, " ", ' ', "1K", "author", "Subject " + std::to_string(i)));
    }
    app = std::make_unique<vornik::SelectorApp>(terminal);
    window = app->Add(vornik::BuildSelectionWindow(groups, 80, 25));
  }
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

void BM_DrawWindow(benchmark::State& state) {
  Screen& s = TheScreen();
  for (auto _ : state) {
    s.window->DrawView();
    benchmark::DoNotOptimize(s.app->GetScreenBuffer().At(20, 10));
  }
}

// One iteration is a hundred keys from the top of the list.
void Steps(benchmark::State& state, std::uint16_t key) {
  Screen& s = TheScreen();
  for (auto _ : state) {
    state.PauseTiming();
    s.Key(tui::kbCtrlPgUp);
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) s.Key(key);
  }
  state.SetItemsProcessed(state.iterations() * 100);  // items/s: steps per second
}

void BM_HundredPgDn(benchmark::State& state) { Steps(state, tui::kbPgDn); }
void BM_HundredDown(benchmark::State& state) { Steps(state, tui::kbDown); }
void BM_FarEndAndBack(benchmark::State& state) {
  Screen& s = TheScreen();
  for (auto _ : state) {
    s.Key(tui::kbCtrlPgDn);
    s.Key(tui::kbCtrlPgUp);
  }
}

void BM_BuildManyPages(benchmark::State& state) {
  for (auto _ : state) {
    Pages pages;
    benchmark::DoNotOptimize(pages.app->GetScreenBuffer().At(20, 10));
  }
}

void BM_TabManyPages(benchmark::State& state) {
  Pages pages;
  for (auto _ : state) {
    tui::Event e = tui::Event::Key(tui::kbTab);
    pages.window->HandleEvent(e);
  }
}

BENCHMARK(BM_DrawWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredPgDn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HundredDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FarEndAndBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildManyPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabManyPages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--articles=", 11) == 0)
      g_articles = std::atoi(argv[i] + 11);
    else if (std::strncmp(argv[i], "--groups=", 9) == 0)
      g_groups = std::atoi(argv[i] + 9);
  benchmark::Initialize(&argc, argv);
  TheScreen();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
