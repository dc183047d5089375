#include "core/text_interner.h"

#include "core/cell_ops.h"

namespace loomtide {

namespace {

constexpr std::size_t FIRST_SLOTS = 1024;

std::uint64_t slot_value(std::uint64_t hash, std::uint32_t index) noexcept {
    return (hash & 0xFFFFFFFF00000000ULL) | (static_cast<std::uint64_t>(index) + 1);
}

}  // namespace

std::uint32_t TextInterner::add(std::string_view text) {
    if ((distinct_ + 1) * 2 > slots_.size()) {
        grow();
    }
    const std::uint64_t hash = hash_bytes(text);
    const std::uint64_t tag = hash & 0xFFFFFFFF00000000ULL;
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (const std::uint64_t held = slots_[slot]) {
        if ((held & 0xFFFFFFFF00000000ULL) == tag) {
            const auto index = static_cast<std::uint32_t>((held & 0xFFFFFFFFULL) - 1);
            if (pool_->get(index) == text) {
                return index;
            }
        }
        slot = (slot + 1) & mask;
    }
    const std::uint32_t index = pool_->add(text);
    slots_[slot] = slot_value(hash, index);
    ++distinct_;
    return index;
}

void TextInterner::clear() noexcept {
    slots_ = {};
    distinct_ = 0;
}

void TextInterner::grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? FIRST_SLOTS : old.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t held : old) {
        if (held == 0) {
            continue;
        }
        // The slot keeps only the hash's upper half, so the position is found from the text again.
        const auto index = static_cast<std::uint32_t>((held & 0xFFFFFFFFULL) - 1);
        std::size_t slot = static_cast<std::size_t>(hash_bytes(pool_->get(index))) & mask;
        while (slots_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = held;
    }
}

std::uint32_t RepeatedTexts::add(std::string_view text) {
    if (!interning_) {
        return pool_->add(text);
    }
    const std::uint32_t index = interner_.add(text);
    ++judged_;
    if (interner_.distinct() > DISTINCT_BEFORE_JUDGING && interner_.distinct() * 2 > judged_) {
        interning_ = false;
        interner_.clear();
    }
    return index;
}

}  // namespace loomtide
