/*
 * Runs ISA-L's inflate on one reused input buffer, refilling it from the source only once the
 * state has used up every byte. Each call points the state's output at the caller's buffer and
 * keeps going until some bytes come out. Bytes still unread in the input buffer carry over in the
 * state to the next call.
 */
#include "file_io/entry_inflater.h"

#include <algorithm>
#include <limits>

#include <isa-l/igzip_lib.h>

#include "file_io/read_failure.h"

namespace loomtide {

EntryInflater::EntryInflater(CompressedSource source, std::size_t input_bytes)
    : source_(std::move(source)),
      state_(std::make_unique<inflate_state>()),
      input_(std::make_unique<unsigned char[]>(std::max<std::size_t>(input_bytes, 1))),
      input_bytes_(std::max<std::size_t>(input_bytes, 1)) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_DEFLATE;  // the ZIP entry's CRC is checked by the caller, over what it is given
}

EntryInflater::~EntryInflater() = default;

std::size_t EntryInflater::inflate(char* out, std::size_t capacity) {
    inflate_state& state = *state_;
    const auto room =
        static_cast<std::uint32_t>(std::min<std::size_t>(capacity, std::numeric_limits<std::uint32_t>::max()));
    state.next_out = reinterpret_cast<std::uint8_t*>(out);
    state.avail_out = room;
    // Looping until output appears means a non-zero capacity gets 0 back only after the last
    // block.
    while (state.avail_out == room && state.block_state != ISAL_BLOCK_FINISH && room > 0) {
        if (state.avail_in == 0 && !input_ended_) {
            const std::size_t got = source_(input_.get(), input_bytes_);
            // Once the source has given 0, it is never asked again.
            input_ended_ = got == 0;
            state.next_in = input_.get();
            state.avail_in = static_cast<std::uint32_t>(got);
        }
        // Taken before inflating, so it shows whether this round had any input to work on.
        const bool starved = state.avail_in == 0;
        if (isal_inflate(&state) < 0) {
            throw ReadFailure("an entry is damaged");
        }
        // With no input left, a call that gives nothing more means the stream was cut short.
        if (starved && state.avail_out == room && state.block_state != ISAL_BLOCK_FINISH) {
            throw ReadFailure("an entry is damaged");
        }
    }
    return room - state.avail_out;
}

}  // namespace loomtide
