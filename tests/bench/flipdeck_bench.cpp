// Cost of one board frame (every flap stepped and handed to a sprite sink) and of
// one second of board updates with a full traffic list.
#include <benchmark/benchmark.h>

#include <memory>

#include "flipdeck/boardupdate.h"
#include "runtime/fixedtext.h"

namespace {

struct CountingSink : flip::SpriteSink {
    int sprites = 0;
    // Counts only sprites with a texture of 0 or more, and the count keeps growing across all
    // frames.
    void Draw(const flip::Sprite& s) override { sprites += s.texture >= 0; }
};

void FillBoard(flip::Board& board, int round) {
    static const char* kTexts[] = {"DLH4AB", "BAW123", "KLM77.9", "AFR1"};
    for (int r = 0; r < 11; ++r) {
        // Rows cycle through the four texts and the 19 phase codes from 128, shifted by round: row
        // 3 in round 2 shows "BAW123" and phase 133.
        flip::SetBoardText(board.field[flip::kCallSignColumn], r, kTexts[(r + round) % 4]);
        flip::SetBoardText(board.field[flip::kPhaseColumn], r,
                           flip::PhaseName(128 + (r + round) % 19));
    }
}

// Frames of a board whose rows change every 100 frames (flaps turning most of the time).
void BM_DrawBoardFrame(benchmark::State& state) {
    auto board = std::make_unique<flip::Board>();
    flip::BuildBoard(*board, 1000, 800);
    board->background = 190;
    CountingSink sink;
    int frame = 0;
    for (auto _ : state) {
        // FillBoard runs on iterations 0, 100, 200 and so on, with round = frame / 100 taken after
        // the increment: round 0, then 1, then 2.
        if (frame++ % 100 == 0) FillBoard(*board, frame / 100);
        benchmark::DoNotOptimize(flip::DrawBoard(*board, &sink));
    }
    // kAvgIterations divides the total sprite count by the number of iterations, giving sprites
    // per frame.
    state.counters["sprites/frame"] =
        benchmark::Counter(static_cast<double>(sink.sprites), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawBoardFrame);

struct FullLists : flip::TrafficSource {
    flip::TrafficBlock block{};
    FullLists() {
        for (size_t i = 0; i < rt::kTrafficRecordsPerBlock; ++i) {
            rt::TrafficRecord r;
            // Every slot of the block is filled: identifiers -1, -2 and on, phases cycling through
            // 128 to 146, and each record encoded into its own 80 bytes at 80 * i.
            r.identifier = -static_cast<int32_t>(i + 1);
            r.phase = 128 + static_cast<int32_t>(i % 19);
            rt::CopyText(r.callSign, "TRAFFIC" + std::to_string(i));
            rt::EncodeTrafficRecord(r, std::span(block).subspan(80 * i).first<80>());
        }
    }
    bool Connected() override { return true; }
    // Ignores its int argument and always returns a copy of the same full block as fresh data.
    bool TakeFresh(int, flip::TrafficBlock& out) override {
        out = block;
        return true;
    }
};

void BM_BoardUpdateSecond(benchmark::State& state) {
    auto boards = std::make_unique<flip::Boards>();
    boards->twoWindows = true;
    flip::BuildBoard(boards->main, 1000, 800);
    flip::BuildBoard(boards->second, 800, 600);
    FullLists source;
    int64_t now = 0;
    for (auto _ : state) flip::BoardUpdateTick(*boards, source, now++, false);
}
BENCHMARK(BM_BoardUpdateSecond);

}  // namespace

BENCHMARK_MAIN();
