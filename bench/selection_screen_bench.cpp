// Drawing the selection window and moving through a group of a million
// articles on the in-memory screen. Each step should cost the same whatever
// the group's length. Building the window over many groups grows with their
// number (10,000 within 12 times 1,000), and one Tab among 10,000 pages
// stays under 1 ms.
//   selection_screen_bench [--articles=N] [--groups=N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "selector/group_table.h"
#include "selector/selection_screen.h"
#include "selector/selection_window.h"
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

// Many groups of a few articles each, one page per group; the groups are
// made once, the window over them as often as the benchmark asks.
vornik::GroupTable& ManyGroups() {
  static vornik::GroupTable groups = [] {
    vornik::GroupTable made;
    char name[32];
    for (int g = 0; g < g_groups; ++g) {
      std::snprintf(name, sizeof name, "fido.group%05d", g);
      vornik::NewsGroup& group =
          made.Insert(vornik::NewsGroup{common::ShortString(name), vornik::ArticleTable()});
      for (int i = 0; i < 20; ++i)
        group.Articles.Insert(
            vornik::ArticleEntry(i, " ", ' ', "1K", "author", "Subject " + std::to_string(i)));
    }
    return made;
  }();
  return groups;
}

// The window built and shown for the first time, as ExecView shows it.
struct Pages {
  tui::ScriptedTerminal terminal{80, 25};
  std::unique_ptr<vornik::SelectorApp> app;
  vornik::SelectionWindow* window = nullptr;

  Pages() {
    app = std::make_unique<vornik::SelectorApp>(terminal);
    window = app->Add(vornik::BuildSelectionWindow(ManyGroups(), 80, 25));
    window->Select();
    app->Draw();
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
  ManyGroups();
  for (auto _ : state) {
    auto pages = std::make_unique<Pages>();
    benchmark::DoNotOptimize(pages->app->GetScreenBuffer().At(20, 10));
    state.PauseTiming();
    pages.reset();  // taking the window down is not part of building it
    state.ResumeTiming();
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
