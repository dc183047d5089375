/*
 * Maps each distinct text to one pool index by open addressing: add probes from the hash's low
 * bits, compares the slot's stored upper half before the pooled bytes, and either returns the
 * earlier index or pools the text into the empty slot where the probe stopped. The table grows
 * before it would pass half full.
 */
#include "core/text_interner.h"

#include "core/byte_hash.h"

namespace loomtide {

namespace {

constexpr std::size_t FIRST_SLOTS = 1024;

}  // namespace

std::uint32_t TextInterner::add(std::string_view text) {
    // Checked before probing, even for a repeated text: 512 texts in 1024 slots pass, and the
    // 513th doubles the table to 2048. An empty table grows to FIRST_SLOTS.
    if ((distinct_ + 1) * 2 > slots_.size()) {
        grow();
    }
    const std::uint64_t hash = hash_bytes(text);
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    // The probe ends at an empty slot, which the half-full rule guarantees.
    for (; slots_[at].entry != 0; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.tag != tag) {
            continue;
        }
        const std::string_view held = pool_->get(slot.entry - 1);
        const bool same = held.size() == text.size() && same_bytes(held.data(), text.data(), text.size());
        if (same) {
            return slot.entry - 1;
        }
    }
    const std::uint32_t index = pool_->add(text);
    slots_[at] = Slot{tag, index + 1};
    ++distinct_;
    return index;
}

void TextInterner::clear() noexcept {
    slots_ = {};
    distinct_ = 0;
}

void TextInterner::grow() {
    std::vector<Slot> old = std::move(slots_);
    // Doubling keeps the size a power of two, which the mask needs.
    slots_.assign(old.empty() ? FIRST_SLOTS : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.entry == 0) {
            continue;
        }
        // The slot keeps only the hash's upper half, so the position is found from the text again.
        std::size_t at = static_cast<std::size_t>(hash_bytes(pool_->get(slot.entry - 1))) & mask;
        while (slots_[at].entry != 0) {
            at = (at + 1) & mask;
        }
        slots_[at] = slot;
    }
}

void RepeatedTexts::stop_interning() noexcept {
    interning_ = false;
    interner_.clear();
}

}  // namespace loomtide
