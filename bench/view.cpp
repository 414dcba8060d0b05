// One frame of the view without a screen: the grid's query of 5000 sprites (pass 0 depth-sorted)
// and the building of their vertices, which is all the view does before the device draws.
#include "battle/NewGameModel.h"
#include "engine/GameTask.h"
#include "engine/GameView.h"
#include "engine/GameWindow.h"
#include "base/ImageUV.h"
#include "engine/ui/S_Chara.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kW = 1024;
constexpr int32_t kH = 768;
constexpr int32_t kSprites = 5000;

class Sprite : public S_Chara {
  public:
    Sprite(int32_t x, int32_t y, int32_t pass, int32_t key) : S_Chara(nullptr, x, y, 32, 32), pass_(pass) {
        depth = key;
    }
    CharaImage getImage() const override { return {&picture_, nullptr}; }
    int32_t drawPass() const override { return pass_; }

  private:
    ImageUV picture_{0.1f, 0.1f, 0.2f, 0.2f, 0.1f, 0.1f};
    int32_t pass_;
};

// Most sprites are units and their kin in the sorted pass 0.
constexpr int32_t kPasses[10] = {0, 0, 0, 0, 0, 0, 0, -3, 1, 3};

// The sprites spread over a square of the map of the given side, the screen in its middle.
void BM_ViewFrame(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    GameTask task;
    GameWindow window;
    window.setUp(&task, std::make_unique<NewGameModel>(101), std::make_unique<GameView>(kW, kH), nullptr);
    window.resetForStage(GameView::kNoBackground);
    std::vector<std::unique_ptr<Sprite>> sprites;
    uint32_t h = 12345;
    for (int32_t i = 0; i < kSprites; ++i) {
        h = h * 1664525u + 1013904223u;
        const int32_t x = static_cast<int32_t>((h >> 8) % static_cast<uint32_t>(side - 32));
        h = h * 1664525u + 1013904223u;
        const int32_t y = static_cast<int32_t>((h >> 8) % static_cast<uint32_t>(side - 32));
        sprites.push_back(std::make_unique<Sprite>(x, y, kPasses[i % 10], y + 32));
        window.addChara(sprites.back().get());
    }
    window.scrollTo((side - kW) / 2, (side - kH) / 2);
    for (auto _ : state)
        window.draw();
    state.SetItemsProcessed(state.iterations() * kSprites);
    for (auto& s : sprites)
        window.removeChara(s.get(), false);
}
BENCHMARK(BM_ViewFrame)->Arg(kW)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
