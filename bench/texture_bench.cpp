/*
 * Times the painting of one 100 x 100 picture from five stacked layers, which are built once
 * before the loop so that only the generating is measured.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/ViewExtensions.h"

namespace {

// The glass repaints its 100 x 100 picture on every landed drop; goals have up to five layers.
void BM_GenerateGlass5Layers(benchmark::State& state) {
    std::vector<Data::GoalConfig> layers;
    const float tops[] = {0.2f, 0.4f, 0.55f, 0.8f, 1.f};
    for (int i = 0; i < 5; ++i) {
        auto ingredient = std::make_shared<Data::Ingredient>(
            static_cast<Data::IngredientType>(i), 0,
            Data::IngredientImage(
                Engine::Color{0.2f * static_cast<float>(i), 0.5f, 1.f - 0.2f * static_cast<float>(i), 1.f}));
        layers.emplace_back(ingredient, tops[i]);
    }
    for (auto _ : state) {
        auto texture = Data::ViewExtensions::Generate(layers, 100, 100);
        benchmark::DoNotOptimize(texture->Pixels().data());
        benchmark::ClobberMemory();
    }
    // An item is one pixel: 10,000 per iteration, so the report's items per second read as pixels
    // per second.
    state.SetItemsProcessed(state.iterations() * 100 * 100);
}
BENCHMARK(BM_GenerateGlass5Layers);

}  // namespace
