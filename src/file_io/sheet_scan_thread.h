#pragma once

#include <cstdint>

#include "file_io/byte_source.h"
#include "file_io/xlsx_sheet_scanner.h"

namespace loomtide {

/// Scans worksheet XML on a second thread while the caller's thread takes the events, so that
/// scanning the next bytes and building the table from the last ones overlap. Events reach `sink`
/// on the caller's thread in the scanner's order, through a few batches of bounded size (a value
/// longer than a batch gets a batch of its own, within the scanner's limit), so memory stays
/// bounded however large the sheet. Before each event `bytes_read` is set to the bytes the scanner
/// had taken from `source` when it reported the event, the count a single thread would have seen.
/// A failure of the scanner or of `source` reaches the caller in order, after the events before
/// it; a failure of `sink` stops the scanner. Either way the thread is joined before this returns
/// or throws.
///
/// Threads: `source` is used by the scanning thread alone while this runs, so it must not be
/// used elsewhere meanwhile; the join hands it back.
void scan_sheet_on_second_thread(ByteSource& source, SheetSink& sink, std::uint64_t& bytes_read,
                                 SheetScanLimits limits = {});

}  // namespace loomtide
