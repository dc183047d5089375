#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/table.h"

namespace loomtide {

/// Adds texts to a pool once each: an equal text added again gets the index it got the first
/// time, so a column of a few distinct values (countries, dates, products) holds each value
/// once however many rows repeat it. One hash probe per text, never a search of the pool.
/// The pool must outlive the interner and receive texts only through it.
class TextInterner {
public:
    explicit TextInterner(StringPool& pool) noexcept : pool_(&pool) {}

    /// The pool index of a text equal to `text`, added to the pool when new.
    std::uint32_t add(std::string_view text);
    /// Distinct texts added so far.
    std::size_t distinct() const noexcept { return distinct_; }
    /// Forgets the table, keeping the pool: a text added after this is stored anew even if the
    /// pool already holds it. Frees the memory of a column whose texts hardly repeat.
    void clear() noexcept;

private:
    void grow();

    // Open addressing, at most half full. A slot holds the upper half of the text's hash, so a
    // mismatch is nearly always settled by the slot alone. Keeping where the text's bytes lie
    // in the slot too would spare a match one cache miss (the pool's offsets), but 16-byte
    // slots raise the peak memory of a large read by about 2 MiB.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;  // pool index + 1; 0 is an empty slot
    };

    StringPool* pool_;
    std::vector<Slot> slots_;
    std::size_t distinct_ = 0;
};

/// Pools the texts of one column, storing a repeated text once while the column's texts repeat
/// (countries, products). Once they prove to hardly repeat (names, e-mail addresses: more than
/// DISTINCT_BEFORE_JUDGING distinct texts, and more than half of all added), each text is stored
/// as it comes and the interner's table is freed. The CSV and workbook readers both judge so.
class RepeatedTexts {
public:
    static constexpr std::size_t DISTINCT_BEFORE_JUDGING = 4'096;

    explicit RepeatedTexts(StringPool& pool) noexcept : pool_(&pool), interner_(pool) {}

    /// The pool index of the text: an equal earlier text's while interning, else a new one.
    /// Inline: the readers call it for every text cell.
    std::uint32_t add(std::string_view text) {
        if (!interning_) {
            return pool_->add(text);
        }
        const std::uint32_t index = interner_.add(text);
        ++judged_;
        if (interner_.distinct() > DISTINCT_BEFORE_JUDGING && interner_.distinct() * 2 > judged_) [[unlikely]] {
            stop_interning();
        }
        return index;
    }
    /// Whether repeated texts are still stored once.
    bool interning() const noexcept { return interning_; }
    /// Texts added while interning.
    std::size_t judged() const noexcept { return judged_; }

private:
    void stop_interning() noexcept;

    StringPool* pool_;
    TextInterner interner_;
    std::size_t judged_ = 0;
    bool interning_ = true;
};

}  // namespace loomtide
