#include "engine/search/searcher.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/search/arith.h"

namespace jq {
inline namespace JQ_TIER_NS {

SearchThread::SearchThread(SearcherState& state, int block_index)
    : owner(&state), table(&state.table), thread_list(&state.threads), index(block_index) {
    for (Accumulator& acc : eval.accumulators) {
        acc.material = acc.plies_since_capture = 0;
        acc.piece_count = acc.face_down_count = 0;
        acc.king_bucket[0] = acc.king_bucket[1] = acc.king_mirror[0] = acc.king_mirror[1] = 0;
    }
    std::fill(std::begin(eval.acc_state), std::end(eval.acc_state), 0);
    for (PlyDelta& slot : eval.ply_deltas) {
        slot.delta_valid = 0xFF;
        slot.refresh_required = 0;
        FeatureDelta& d = slot.delta;
        d.valid = d.refresh[0] = d.refresh[1] = d.added_count = d.removed_count = 0;
        d.list_count[0] = d.list_count[1] = 0;
        d.material_delta = d.plies_since_capture = 0;
        d.piece_count = d.face_down_count = 0;
        d.king_bucket[0] = d.king_bucket[1] = d.king_mirror[0] = d.king_mirror[1] = 0;
    }
}

void SearchThread::clear_history() {
    std::memset(butterfly_history, 0, sizeof butterfly_history);
    std::memset(continuation_history, 0, sizeof continuation_history);
    std::memset(capture_history, 0, sizeof capture_history);
    std::memset(correction_history, 0, sizeof correction_history);
    std::memset(killers, 0, sizeof killers);
    std::memset(counter_moves, 0, sizeof counter_moves);
}

Searcher::Searcher(std::uint64_t megabytes) : state_(std::make_unique<SearcherState>()) {
    init_lmr_table();
    resize_table(megabytes);
    set_threads(1);
}

SearcherState::~SearcherState() {
    tt_release(table.entries);
}

Searcher::~Searcher() = default;

void Searcher::resize_table(std::uint64_t megabytes) {
    const TTSize size = tt_size(megabytes);
    TTEntry* entries = tt_allocate(size);
    if (!entries) throw std::bad_alloc();
    TTable& table = state_->table;
    tt_release(table.entries);
    table.entries = entries;
    table.bucket_count = size.buckets;
    table.entry_mask = 4 * size.buckets - 1;
}

void Searcher::set_threads(std::uint32_t n) {
    n = std::max<std::uint32_t>(n, 1);
    std::vector<std::unique_ptr<SearchThread>> blocks;
    blocks.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        blocks.push_back(std::make_unique<SearchThread>(*state_, int(i)));
    state_->threads.swap(blocks);
}

void Searcher::clear() {
    for (auto& block : state_->threads) block->clear_history();
    tt_zero(state_->table);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
